#!/bin/sh
# Reads pixels from the X server a Wine program is on, as raw 8-bit RGB, for
# the editor tests (started from inside Wine by ScreenCapture.cpp).
#   capture-x.sh screen X Y W H FILE   the rectangle of the root window
#   capture-x.sh gl W H FILE           the X window Wine renders a W x H OpenGL
#                                      child window into (kept off screen), less
#                                      its top row and left column
# FILE appears whole, moved into place once written.
set -e
case "$1" in
    screen)
        import -window root -crop "$4x$5+$2+$3" +repage -depth 8 "rgb:$6.part"
        mv "$6.part" "$6" ;;
    gl)
        id=$(xwininfo -root -tree | awk -v size="$2x$3+0+0" 'index($0, " " size " ") { print $1; exit }')
        [ -n "$id" ] || { echo "capture-x.sh: no $2x$3 OpenGL drawable" >&2; exit 1; }
        # The window sits at (-1, -1), so X gives all of it but its top row and
        # left column: those are filled with black to keep the pixels in place.
        import -window "$id" png:- \
            | /usr/bin/convert png:- -background black -gravity southeast -extent "$2x$3" -depth 8 "rgb:$4.part"
        mv "$4.part" "$4" ;;
    *) exit 2 ;;
esac
