#!/usr/bin/env bash
# Checks that a Windows binary is self-contained: every DLL in its import
# table is one that every Windows installation has, so no MinGW runtime DLL
# (libstdc++, libgcc, libwinpthread) or any other library has to travel with it.
# A binary named as gui:PATH must also be a GUI-subsystem program (no console).
set -u
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" > /dev/null || { echo "$objdump is missing (binutils-mingw-w64-x86-64)"; exit 1; }

allowed=" advapi32.dll comdlg32.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll
          oleaut32.dll opengl32.dll shell32.dll shlwapi.dll user32.dll version.dll wininet.dll winmm.dll ws2_32.dll wsock32.dll "
status=0
for argument in "$@"; do
    binary="${argument#gui:}"
    [ -f "$binary" ] || { echo "missing: $binary"; status=1; continue; }
    dlls=$("$objdump" -p "$binary" | awk '/DLL Name:/ { print tolower($3) }')
    [ -n "$dlls" ] || { echo "$binary: no import table read"; status=1; continue; }
    for dll in $dlls; do
        case "$allowed" in
            *" $dll "*) ;;
            *) echo "$binary imports $dll, which is not part of Windows"; status=1 ;;
        esac
    done
    if [ "$binary" != "$argument" ]; then
        "$objdump" -p "$binary" | grep -Eq '^Subsystem[[:space:]]+00000002' \
            || { echo "$binary is not a GUI-subsystem program"; status=1; }
    fi
    echo "$binary imports: $(echo $dlls)"
done
exit $status
