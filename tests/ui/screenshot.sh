#!/usr/bin/env bash
# The real program under a virtual display: typed lines draw while a program still runs,
# and the main window's picture shows the drawing and the commander's text. The
# screenshot stays beside the test as an artefact.
set -euo pipefail
program=${1:?usage: screenshot.sh PROGRAM SHOT.png}
shot=${2:?usage: screenshot.sh PROGRAM SHOT.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work XDG_CONFIG_HOME=$work/config
cat > "$work/lines.txt" <<'LINES'
setpc [255 0 0] repeat 4 [fd 120 rt 90]
print "hello
setpc [0 0 255] forever [fd 3 rt 2]
LINES
rm -f "$shot"
xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --type-lines "$work/lines.txt" --screenshot "$shot" \
    > /dev/null 2>&1 < /dev/null
[ -s "$shot" ] || { echo "no screenshot"; exit 1; }

count() { # pixels of the colour in the region (geometry as WxH+X+Y)
    convert "$shot" -crop "$2" +repage -alpha off -fill black +opaque "$1" -fill white -opaque "$1" \
        -format "%[fx:round(mean*w*h)]" info:
}
read -r width height < <(identify -format "%w %h\n" "$shot")
red=$(count "rgb(255,0,0)" "${width}x${height}+0+0")
blue=$(count "rgb(0,0,255)" "${width}x${height}+0+0")
# The commander's history: the lower left of the window, dark text on a light ground.
history_region="$((width * 6 / 10))x$((height * 2 / 10))+0+$((height * 7 / 10))"
text=$(convert "$shot" -crop "$history_region" +repage -colorspace gray -threshold 40% -negate \
    -format "%[fx:round(mean*w*h)]" info:)
echo "red square pixels $red, blue pixels drawn while running $blue, text pixels $text"
[ "$red" -ge 400 ] || { echo "the square is not on the screen"; exit 1; }
[ "$blue" -ge 100 ] || { echo "nothing was drawn while the program ran"; exit 1; }
[ "$text" -ge 200 ] || { echo "the commander shows no typed lines"; exit 1; }
