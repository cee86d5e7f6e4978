#!/usr/bin/env bash
# Looks at ZORVANE.lv2 with Debian's lilv tools, as any LV2 host's scan sees it:
# lv2ls lists the plug-in's URI, and lv2info shows the stereo main ports, the
# sidechain's optional ports, the latency port, the enable port the host's
# bypass drives, the X11 editor and the state interface. The 57 parameters are
# LV2 parameters (patch messages), which lv2info does not list; the description
# is checked for them.
# Usage: lv2-tools-check.sh BUNDLE URI      (or: lv2-tools-check.sh --installed URI)
set -u
bundle="$1"
uri="$2"

for tool in lv2ls lv2info; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (Debian package lilv-utils)"; exit 1; }
done

if [ "$bundle" = "--installed" ]; then
    bundle=/usr/lib/lv2/ZORVANE.lv2
    unset LV2_PATH              # the system's own search path
else
    bundle="$(realpath "$bundle")"
    export LV2_PATH="$(dirname "$bundle")"
fi

failures=0
check() {   # check DESCRIPTION COMMAND...
    local what="$1"; shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

listing=$(lv2ls 2>&1)
check "lv2ls lists $uri" grep -qx "$uri" <<< "$listing"
check "lv2ls lists it once" test "$(grep -cx "$uri" <<< "$listing")" -eq 1

info=$(lv2info "$uri" 2>&1)
field() { awk -v key="$1" -F':[ \t]+' '$1 ~ "^[ \t]*" key "$" { print $2; exit }' <<< "$info"; }
check "name ZORVANE" test "$(field Name)" = "ZORVANE"
check "author PELRO" test "$(field Author)" = "PELRO"
check "bundle is the one looked at" grep -q "Bundle:.*$(basename "$bundle")/" <<< "$info"

# One port's block of lv2info's output, by symbol.
port() {
    awk -v sym="$1" '
        /^\tPort [0-9]+:/ { if (found) exit; block = $0 "\n"; next }
        block != "" { block = block $0 "\n" }
        /Symbol:/ && $2 == sym { found = 1 }
        END { if (found) printf "%s", block }' <<< "$info"
}
has() { grep -q -- "$2" <<< "$(port "$1")"; }

for s in audio_in_1 audio_in_2 audio_in_3 audio_in_4; do
    check "$s is an audio input" has "$s" "lv2core#InputPort"
    check "$s is audio" has "$s" "lv2core#AudioPort"
done
for s in audio_out_1 audio_out_2; do
    check "$s is an audio output" has "$s" "lv2core#OutputPort"
done
check "no fifth audio input" test -z "$(port audio_in_5)"
check "no third audio output" test -z "$(port audio_out_3)"
for s in audio_in_1 audio_in_3 audio_out_1; do check "$s is left" has "$s" "port-groups#left"; done
for s in audio_in_2 audio_in_4 audio_out_2; do check "$s is right" has "$s" "port-groups#right"; done
for s in audio_in_1 audio_in_2; do check "$s belongs to the main input" has "$s" "input_group_1"; done
for s in audio_in_3 audio_in_4; do
    check "$s belongs to the sidechain" has "$s" "input_group_2"
    check "$s may stay unconnected" has "$s" "connectionOptional"
done
for s in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    check "$s must be connected" bash -c "test -n \"\$0\" && ! grep -q connectionOptional <<< \"\$0\"" "$(port "$s")"
done

latency_index=$(port latency | awk '/^\tPort/ { gsub(/[^0-9]/, "", $2); print $2 }')
check "latency port reports the latency" has latency "lv2core#reportsLatency"
check "latency port is an output" has latency "lv2core#OutputPort"
check "lv2info: latency reported by the latency port" grep -q "Has latency:.*yes, reported by port $latency_index\$" <<< "$info"
check "enable port carries the host's enable designation" has enabled "Designation:.*lv2core#enabled"
check "enable port is a toggle, on by default" bash -c 'grep -q "lv2core#toggled" <<< "$0" && grep -q "Default:.*1.000000" <<< "$0"' "$(port enabled)"
check "X11 editor" grep -q "Class:.*ui#X11UI" <<< "$info"
check "state interface" grep -q "Extension Data:.*state#interface" <<< "$info"

# The parameters in the description: 57, with their labels, all writable.
dsp="$bundle/dsp.ttl"
check "57 parameters described" test "$(grep -c "a lv2:Parameter ;" "$dsp")" -eq 57
check "parameter labels" bash -c 'grep -q "rdfs:label \"Entrada\"" "$0" && grep -q "rdfs:label \"HIGH Sidechain\"" "$0" && grep -q "rdfs:label \"LOW-MID Ataque\"" "$0"' "$dsp"
check "57 writable parameters" test "$(awk '/patch:writable/ { on = 1; next } on && /plug:/ { n++ } on && /;$/ { print n; exit }' "$dsp")" -eq 57
check "bundle names group Sidechain" grep -q 'lv2:name "Sidechain"' "$dsp"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; lv2info said:"
    echo "$info"
    exit 1
fi
echo "lilv tools: $uri listed and described as expected"
