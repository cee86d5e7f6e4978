#!/bin/sh
# Reads pixels from the X server a Wine program is on, as raw 8-bit RGB, for
# the editor tests (started from inside Wine by ScreenCapture.cpp).
#   capture-x.sh screen X Y W H FILE   the rectangle of the root window
# FILE appears whole, moved into place once written.
set -e
case "$1" in
    screen)
        import -window root -crop "$4x$5+$2+$3" +repage -depth 8 "rgb:$6.part"
        mv "$6.part" "$6" ;;
    *) exit 2 ;;
esac
