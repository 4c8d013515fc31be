#!/usr/bin/env bash
# Draws the program's own pictures with ImageMagick: the toolbar icons (an
# enabled and a disabled set), the program icon, the splash logo, the welcome
# buttons, the default emblem graphics/tree.gif, the pointer arrow
# resources/ArrowPointer.gif and the cat pictures of the
# sample family file. The results are committed; run this again only to
# change them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
icons="$top/resources/icons"
bar="$icons/toolbar"
cats="$top/tools/sample/pictures"
mkdir -p "$bar" "$cats" "$top/graphics"

im() { convert "$@"; }

# A 16 x 16 toolbar icon from drawing primitives, and its grey twin.
tool() {
  local key=$1
  shift
  im -size 16x16 xc:none "$@" "PNG32:$bar/$key.png"
  im "$bar/$key.png" -colorspace Gray -fill white -colorize 45% -channel A -evaluate multiply 0.6 +channel \
    "PNG32:$bar/$key-disabled.png"
}

tool new -fill white -stroke '#404040' -draw 'polygon 3,1 10,1 13,4 13,14 3,14' \
  -fill '#e8e8e8' -draw 'polygon 10,1 10,4 13,4' \
  -fill '#f0c000' -stroke '#a07000' -draw 'polygon 11,8 12,10 14,10 12.5,11.5 13,14 11,12.5 9,14 9.5,11.5 8,10 10,10'
tool open -fill '#f0c850' -stroke '#906010' -draw 'polygon 1,4 6,4 7,5 13,5 13,13 1,13' \
  -fill '#f8e090' -draw 'polygon 3,8 15,8 13,13 1,13'
tool first -fill '#2060c0' -stroke '#103070' -draw 'rectangle 3,3 4,12' -draw 'polygon 13,3 13,12 6,7.5'
tool previous -fill '#2060c0' -stroke '#103070' -draw 'polygon 11,3 11,12 4,7.5'
tool next -fill '#2060c0' -stroke '#103070' -draw 'polygon 5,3 5,12 12,7.5'
tool last -fill '#2060c0' -stroke '#103070' -draw 'polygon 3,3 3,12 10,7.5' -draw 'rectangle 11,3 12,12'
tool togglethumbs -fill '#70a0e0' -stroke '#204080' \
  -draw 'rectangle 1,1 6,6' -draw 'rectangle 9,1 14,6' -draw 'rectangle 1,9 6,14' -draw 'rectangle 9,9 14,14'
photo=(-fill '#a0d0f0' -stroke '#505050' -draw 'rectangle 1,2 12,11' -fill '#50a040' -stroke none
  -draw 'polygon 2,10 5,6 8,9 10,7 12,10 12,11 2,11' -fill '#f0d020' -draw 'circle 9,4 10,4')
tool addpicrec "${photo[@]}" -fill '#20a020' -stroke '#106010' -draw 'rectangle 11,7 13,15' -draw 'rectangle 8,10 16,12'
tool editpicrec "${photo[@]}" -stroke '#804000' -strokewidth 2 -draw 'line 8,14 14,7' \
  -stroke '#f0b040' -strokewidth 1 -draw 'line 9,14 14,8'
tool delpicrec "${photo[@]}" -stroke '#d02020' -strokewidth 2 -draw 'line 8,8 14,14' -draw 'line 14,8 8,14'

# The program icon: a small tree in a picture frame.
emblem() {
  local size=$1 out=$2
  im -size 64x64 xc:none \
    -fill '#8b5a2b' -stroke '#5a3a1a' -strokewidth 2 -draw 'roundrectangle 2,2 61,61 6,6' \
    -fill '#fff4dc' -stroke none -draw 'rectangle 8,8 55,55' \
    -fill '#6b4423' -draw 'rectangle 29,36 34,52' -draw 'polygon 31,44 20,36 22,34 31,41' -draw 'polygon 32,42 44,33 45,36 33,45' \
    -fill '#3f8f3f' -draw 'circle 31,24 31,11' -fill '#56a856' -draw 'circle 22,30 22,22' -draw 'circle 41,29 41,21' \
    -fill '#e05050' -draw 'circle 26,20 26,18' -draw 'circle 38,25 38,23' -draw 'circle 31,31 31,29' \
    -fill '#2f6f2f' -draw 'rectangle 8,52 55,55' \
    -resize "${size}x${size}" "$out"
}
emblem 32 "PNG32:$icons/kelvoran.png"
emblem 64 "PNG32:$icons/kelvoran-64.png"
emblem 120 "$top/graphics/tree.gif"

# The pointer arrow, read from the program's folder: 30 x 40, pointing down,
# its tip the middle of the bottom edge, clear around it.
im -size 30x40 xc:none +antialias -fill '#ff2020' -stroke '#800000' -strokewidth 1 \
  -draw 'polygon 10,0 19,0 19,24 28,24 14.5,39 1,24 10,24' "$top/resources/ArrowPointer.gif"

# The splash logo: the tree above a row of photographs.
im -size 121x159 xc:'#FFE0C0' \
  -fill '#6b4423' -stroke none -draw 'rectangle 55,70 66,120' \
  -draw 'polygon 60,95 30,70 34,66 60,88' -draw 'polygon 61,90 92,64 95,68 62,98' \
  -fill '#3f8f3f' -draw 'circle 60,48 60,14' -fill '#56a856' -draw 'circle 34,64 34,46' -draw 'circle 88,62 88,44' \
  -fill '#e05050' -draw 'circle 48,38 48,34' -draw 'circle 74,50 74,46' -draw 'circle 60,62 60,58' -draw 'circle 30,60 30,56' \
  -fill white -stroke '#604020' -draw 'rectangle 6,124 38,152' -draw 'rectangle 44,124 76,152' -draw 'rectangle 82,124 114,152' \
  -fill '#a0d0f0' -stroke none -draw 'rectangle 9,127 35,149' -draw 'rectangle 47,127 73,149' -draw 'rectangle 85,127 111,149' \
  -fill '#f0a040' -draw 'circle 22,141 22,136' -fill '#808080' -draw 'circle 60,141 60,136' -fill '#303030' -draw 'circle 98,141 98,136' \
  "PNG32:$icons/logo.png"

# The welcome window's three buttons.
im -size 32x32 xc:none -fill white -stroke '#404040' -draw 'polygon 6,2 20,2 26,8 26,30 6,30' \
  -fill '#e8e8e8' -draw 'polygon 20,2 20,8 26,8' \
  -fill '#f0c000' -stroke '#a07000' -draw 'polygon 22,16 24,21 29,21 25,24 27,29 22,26 17,29 19,24 15,21 20,21' \
  "PNG32:$icons/welcome-create.png"
im -size 32x32 xc:none -fill '#f0c850' -stroke '#906010' -draw 'polygon 2,7 12,7 14,10 27,10 27,27 2,27' \
  -fill '#f8e090' -draw 'polygon 6,15 31,15 27,27 2,27' "PNG32:$icons/welcome-open.png"
im -size 32x32 xc:none -fill '#f0a040' -stroke '#804010' \
  -draw 'polygon 5,12 7,2 13,8' -draw 'polygon 27,12 25,2 19,8' -draw 'ellipse 16,16 12,11 0,360' \
  -fill '#40a040' -stroke none -draw 'ellipse 11,14 2,3 0,360' -draw 'ellipse 21,14 2,3 0,360' \
  -fill '#e07080' -draw 'polygon 14,19 18,19 16,21' \
  -stroke '#402010' -draw 'line 4,20 12,20' -draw 'line 20,20 28,20' -draw 'line 4,23 12,21' -draw 'line 20,21 28,23' \
  "PNG32:$icons/welcome-cats.png"

# A cat sitting at x,y (the top of its head), with fur and eye colours: the
# drawing arguments, one a line.
cat_at() {
  awk -v x="$1" -v y="$2" -v fur="$3" -v eye="$4" -v s="${5:-1}" 'function d(t) { print "-draw"; print t }
  BEGIN {
    hx = x; hy = y + 34*s
    print "-fill"; print fur; print "-stroke"; print "#2a1a10"; print "-strokewidth"; print "2"
    d(sprintf("ellipse %d,%d %d,%d 0,360", hx, hy + 78*s, 40*s, 52*s))
    d(sprintf("ellipse %d,%d %d,%d 0,360", hx + 48*s, hy + 108*s, 26*s, 9*s))
    d(sprintf("polygon %d,%d %d,%d %d,%d", hx - 30*s, hy - 12*s, hx - 26*s, hy - 44*s, hx - 6*s, hy - 26*s))
    d(sprintf("polygon %d,%d %d,%d %d,%d", hx + 30*s, hy - 12*s, hx + 26*s, hy - 44*s, hx + 6*s, hy - 26*s))
    d(sprintf("ellipse %d,%d %d,%d 0,360", hx, hy, 34*s, 30*s))
    print "-fill"; print eye; print "-stroke"; print "none"
    d(sprintf("ellipse %d,%d %d,%d 0,360", hx - 12*s, hy - 4*s, 6*s, 7*s))
    d(sprintf("ellipse %d,%d %d,%d 0,360", hx + 12*s, hy - 4*s, 6*s, 7*s))
    print "-fill"; print "#101010"
    d(sprintf("ellipse %d,%d %d,%d 0,360", hx - 12*s, hy - 4*s, 2*s, 6*s))
    d(sprintf("ellipse %d,%d %d,%d 0,360", hx + 12*s, hy - 4*s, 2*s, 6*s))
    print "-fill"; print "#e07080"
    d(sprintf("polygon %d,%d %d,%d %d,%d", hx - 5*s, hy + 7*s, hx + 5*s, hy + 7*s, hx, hy + 12*s))
    print "-stroke"; print "#2a1a10"; print "-strokewidth"; print "1"; print "-fill"; print "none"
    d(sprintf("line %d,%d %d,%d", hx - 8*s, hy + 12*s, hx - 38*s, hy + 8*s))
    d(sprintf("line %d,%d %d,%d", hx - 8*s, hy + 15*s, hx - 38*s, hy + 18*s))
    d(sprintf("line %d,%d %d,%d", hx + 8*s, hy + 12*s, hx + 38*s, hy + 8*s))
    d(sprintf("line %d,%d %d,%d", hx + 8*s, hy + 15*s, hx + 38*s, hy + 18*s))
  }'
}

# A scene: sky, ground, and cats; each argument after the colours is one cat.
scene() {
  local out=$1 sky=$2 ground=$3
  shift 3
  local args=() one
  for c in "$@"; do
    # shellcheck disable=SC2086
    mapfile -t one < <(cat_at $c)
    args+=("${one[@]}")
  done
  im -size 480x360 "gradient:$sky-#f8f8ff" -fill "$ground" -stroke none -draw 'rectangle 0,250 480,360' \
    -fill '#f8f0a0' -draw 'circle 420,50 420,28' "${args[@]}" -quality 85 "$out"
}

scene "$cats/01-tom-and-mitten.jpg" '#6fa8dc' '#5a9a3a' \
  "150 70 #f0a040 #40a040" "320 80 #909090 #e0c020"
scene "$cats/02-wedding.jpg" '#c0a0d0' '#80b060' \
  "120 90 #303030 #40c0a0 0.9" "240 70 #f0a040 #40a040 1.0" "360 100 #f8f8f8 #4080e0 0.85"
scene "$cats/03-kittens.jpg" '#f0c080' '#c09060' \
  "100 120 #f0a040 #40a040 0.7" "210 130 #909090 #e0c020 0.6" "310 125 #303030 #e0c020 0.65" "400 135 #f8f8f8 #4080e0 0.55"
scene "$cats/04-old-tom.jpg" '#a0b0c0' '#708050' "240 60 #c07030 #60a030 1.2"
scene "$cats/05-garden.jpg" '#80c0f0' '#4a8a2a' \
  "170 100 #909090 #e0c020 0.9" "330 90 #e8d0a0 #30a0e0 0.95"
im "$cats/05-garden.jpg" -resize 240x180 "$cats/06-snapshot.gif"
# The Fanvine page's expanders: a boxed plus (the families are hidden) and a
# boxed minus (they are shown), 13 x 13.
fanvine_expanders() {
  local box=(-size 13x13 xc:none +antialias -fill '#fffaf0' -stroke '#7a5a30' -draw 'rectangle 0,0 12,12'
    -stroke '#5a3a1a' -draw 'line 3,6 9,6')
  im "${box[@]}" -draw 'line 6,3 6,9' "$top/graphics/expand.gif"
  im "${box[@]}" "$top/graphics/collapse.gif"
}
fanvine_expanders
# The picture pages' marks (graphics/), and the two page styles' own pictures
# and buttons (BgStyles/*/graphics/).
picture_page_and_style_graphics() {
  local g="$top/graphics" old="$top/BgStyles/OldBook/graphics" mem="$top/BgStyles/Memories/graphics"
  mkdir -p "$old" "$mem"
  local png=(-strip -define png:exclude-chunks=date,time)
  # The arrow's tip is its top left pixel: the page puts that corner on the person.
  im -size 44x44 xc:none -fill '#e02818' -stroke white -strokewidth 2 \
    -draw 'polygon 1,1 24,7 16,15 42,38 38,42 12,19 5,26' "$g/arrow.gif"
  im -size 15x15 xc:none -fill '#c03020' -stroke none -draw 'polygon 1,1 10,3 7,6 14,12 12,14 5,8 2,11' "$g/arrow_icon.gif"
  im -size 15x15 xc:none -fill '#a0a0a0' -stroke none -draw 'polygon 1,1 10,3 7,6 14,12 12,14 5,8 2,11' \
    -stroke '#c03020' -strokewidth 2 -draw 'line 2,13 13,2' "$g/noarrow_icon.gif"
  im -size 1x1 xc:none "$g/spacer.gif"
  # The tile behind the tree pages and lists, in the colour the build gives
  # the cells of the Descendant Tree's line pieces: rgb(244, 244, 228) for
  # OldBook, white for Memories.
  im -size 8x8 xc:'#F4F4E4' "$old/center.gif"
  im -size 8x8 xc:'#FFFFFF' "$mem/center.gif"
  # OldBook: paper and leather, sepia buttons.
  im -size 256x256 xc:'#f3e9d2' -seed 11 -attenuate 0.3 +noise Gaussian -modulate 100,35 -blur 0x0.6 \
    "${png[@]}" "PNG24:$old/paper.png"
  im -size 128x128 xc:'#5a3a22' -seed 13 -attenuate 0.4 +noise Gaussian -blur 0x0.6 "${png[@]}" "PNG24:$old/leather.png"
  local ink='#5a2a16' leaf='#8a6a2a'
  im -size 40x40 xc:none -fill '#efe0bf' -stroke "$ink" -strokewidth 2 -draw 'roundrectangle 1,1 38,38 6,6' \
    -fill "$ink" -stroke none -draw 'rectangle 18,22 21,33' -fill "$leaf" -draw 'circle 20,15 20,6' \
    -draw 'circle 13,20 13,14' -draw 'circle 27,20 27,14' "$old/btn_tree.gif"
  im -size 40x40 xc:none -fill '#efe0bf' -stroke "$ink" -strokewidth 2 -draw 'roundrectangle 1,1 38,38 6,6' \
    -stroke "$ink" -strokewidth 2 -draw 'line 11,12 29,12' -draw 'line 11,19 29,19' -draw 'line 11,26 29,26' \
    -fill "$ink" -stroke none -draw 'circle 8,12 9,12' -draw 'circle 8,19 9,19' -draw 'circle 8,26 9,26' "$old/btn_index.gif"
  im -size 40x40 xc:none -fill '#efe0bf' -stroke "$ink" -strokewidth 2 -draw 'roundrectangle 1,1 38,38 6,6' \
    -fill '#7a2e1f' -stroke none -draw 'polygon 9,10 20,14 31,10 31,30 20,34 9,30' \
    -stroke '#efe0bf' -strokewidth 1 -draw 'line 20,14 20,34' "$old/btn_start.gif"
  im -size 40x40 xc:none -fill '#efe0bf' -stroke "$ink" -strokewidth 2 -draw 'roundrectangle 1,1 38,38 6,6' \
    -fill "$ink" -stroke none -draw 'polygon 20,8 32,19 28,19 28,31 12,31 12,19 8,19' \
    -fill '#efe0bf' -draw 'rectangle 18,23 22,31' "$old/btn_home.gif"
  im -size 40x40 xc:none -fill '#efe0bf' -stroke "$ink" -strokewidth 2 -draw 'roundrectangle 1,1 38,38 6,6' \
    -fill none -stroke "$ink" -strokewidth 2 -draw 'rectangle 8,10 31,29' \
    -fill "$leaf" -stroke none -draw 'polygon 9,28 16,18 21,24 25,20 30,28' -fill '#7a2e1f' -draw 'circle 25,15 27,15' \
    "$old/btn_pic.gif"

  # Memories: linen, soft blue buttons.
  im -size 200x200 xc:'#f7f8f6' -seed 21 -attenuate 0.06 +noise Gaussian -motion-blur 0x3+0 \
    \( -size 200x200 xc: -seed 22 -attenuate 0.06 +noise Gaussian -motion-blur 0x3+90 \) \
    -compose Multiply -composite -fill '#f7f8f6' -colorize 40% "${png[@]}" "PNG24:$mem/linen.png"
  local sea='#2a6f97'
  im -size 36x36 xc:none -fill "$sea" -draw 'roundrectangle 0,0 35,35 8,8' \
    -fill white -draw 'rectangle 17,20 19,30' -draw 'circle 18,13 18,5' -draw 'circle 11,18 11,13' -draw 'circle 25,18 25,13' \
    "$mem/btn_tree.gif"
  im -size 36x36 xc:none -fill "$sea" -draw 'roundrectangle 0,0 35,35 8,8' \
    -stroke white -strokewidth 2 -draw 'line 12,11 27,11' -draw 'line 12,18 27,18' -draw 'line 12,25 27,25' \
    -fill white -stroke none -draw 'circle 8,11 9.5,11' -draw 'circle 8,18 9.5,18' -draw 'circle 8,25 9.5,25' "$mem/btn_index.gif"
im -size 36x36 xc:none -fill "$sea" -draw 'roundrectangle 0,0 35,35 8,8' \
    -fill white -draw 'polygon 7,10 17,12 17,28 7,26' -draw 'polygon 19,12 29,10 29,26 19,28' \
    "$mem/btn_start.gif"
  im -size 36x36 xc:none -fill '#c25b2a' -draw 'roundrectangle 0,0 35,35 8,8' \
    -fill white -draw 'polygon 18,7 30,17 27,17 27,28 9,28 9,17 6,17' -fill '#c25b2a' -draw 'rectangle 16,21 20,28' \
    "$mem/btn_home.gif"
  im -size 36x36 xc:none -fill "$sea" -draw 'roundrectangle 0,0 35,35 8,8' \
    -fill white -draw 'rectangle 7,9 28,27' -fill '#8cc4e4' -draw 'rectangle 9,11 26,25' \
    -fill '#4a9a5a' -draw 'polygon 9,25 15,17 19,22 22,19 26,25' -fill '#f0c040' -draw 'circle 22,14 23.5,14' \
    "$mem/btn_pic.gif"
}
picture_page_and_style_graphics
# ---- Tree page and link icons: the person link icons (photo, e-mail, web),
# the descendants arrow, the page background and the ten tree icons.
tree_page_graphics() {
  local g="$top/graphics"
  # A small framed photograph.
  im -size 16x16 xc:none -fill '#f8f4ea' -stroke '#5a4a3a' -draw 'rectangle 1,2 14,13' \
    -fill '#8cc4ec' -stroke none -draw 'rectangle 3,4 12,11' \
    -fill '#4f8f3a' -draw 'polygon 3,11 6,7 8,9 10,6 12,9 12,11' -fill '#f0d020' -draw 'circle 10,5 11,5' \
    "$g/photo.gif"
  # An envelope.
  im -size 16x16 xc:none -fill '#fffdf4' -stroke '#5a4a3a' -draw 'rectangle 1,3 14,12' \
    -fill none -stroke '#a0522d' -draw 'polyline 1,3 7.5,8.5 14,3' -draw 'line 1,12 6,7' -draw 'line 14,12 9,7' \
    "$g/email.gif"
  # A globe.
  im -size 16x16 xc:none -fill '#5aa0d8' -stroke '#1f4f7f' -draw 'circle 7.5,7.5 7.5,1' \
    -fill '#4f9f3a' -stroke none -draw 'polygon 4,4 8,3 9,6 6,8 4,7' -draw 'polygon 9,9 12,8 12,11 9,12' \
    -fill none -stroke '#d8ecf8' -draw 'ellipse 7.5,7.5 3,6.5 0,360' -draw 'line 1,7.5 14,7.5' \
    "$g/www.gif"
  # A branch going down to the next page.
  im -size 16x16 xc:none -fill none -stroke '#6b4423' -strokewidth 2 -draw 'polyline 3,1 3,9 10,9' \
    -fill '#2f7f3f' -stroke '#1f5f2f' -strokewidth 1 -draw 'polygon 9,5 15,9 9,13' \
    "$g/desc.gif"
  # The tile behind the tree pages is each style's own (below): the line
  # pieces' cells are painted in the style's colour and must not stand out.
  # Ten tree icons, one colour each.
  local colours=('#3f8f3f' '#2f6fbf' '#bf4f2f' '#8f3fbf' '#bf9f1f' '#1f9f9f' '#bf2f7f' '#6f6f6f' '#7f5f2f' '#2f2f8f')
  local i
  for i in $(seq 0 9); do
    im -size 20x20 xc:none -fill '#6b4423' -stroke none -draw 'rectangle 8,12 11,19' \
      -fill "${colours[$i]}" -stroke '#202020' -draw 'polygon 10,1 18,13 2,13' \
      "$g/icons_tree_0$i.gif"
  done
  # The icon of a tree that was given none: the same tree in grey.
  im -size 20x20 xc:none -fill '#8a8a8a' -stroke none -draw 'rectangle 8,12 11,19' \
    -fill '#c8c8c8' -stroke '#606060' -draw 'polygon 10,1 18,13 2,13' \
    "$g/icons_tree_.gif"
}
tree_page_graphics

# No time stamps inside the PNG files, so that drawing them again changes
# nothing that was not redrawn.
for f in "$icons"/*.png "$bar"/*.png; do
  im "$f" -define png:exclude-chunks=date,time "PNG32:$f"
done
# The Descendant Tree's line pieces. The line column is 51 pixels wide and
# its vertical line, two pixels wide, runs down x = 25 and 26, where the
# pages' short stubs (23 pixels from the left edge, 22 from the right) end
# a pixel short of it; the background strip (repeated down a cell) and the
# tees and corners (set at a cell's top or bottom, reaching 24 pixels into
# their row, about half a box's row) share it.
desctree_graphics() {
  local g="$top/graphics" x=25 h=24 w=51
  local x2=$((x + 1)) y=$((h - 1)) r=$((w - 1))
  im -size ${w}x1 xc:none -fill black -draw "rectangle $x,0 $x2,0" "PNG32:$g/dtVertLineNarr.png"
  im -size 1x1 xc:black "$g/dtBlackPixel.gif"
  dt_piece() {
    local out=$1
    shift
    im -size ${w}x${h} xc:none +antialias -fill black -stroke none "$@" "PNG32:$g/$out"
  }
  local down="rectangle $x,0 $x2,$y"
  dt_piece dtTeeUp.png -draw "$down" -draw "rectangle 0,$y $r,$y"
  dt_piece dtTeeDown.png -draw "rectangle 0,0 $r,0" -draw "$down"
  dt_piece dtGamma.png -draw "rectangle $x,0 $r,0" -draw "$down"
  dt_piece dtEll.png -draw "$down" -draw "rectangle $x,$y $r,$y"
  dt_piece dtNun.png -draw "$down" -draw "rectangle 0,$y $x2,$y"
  im -size 40x20 xc:none -fill '#2060c0' -stroke '#103070' -strokewidth 1 \
    -draw 'polygon 1,7 24,7 24,1 38,10 24,19 24,13 1,13' "PNG32:$g/dtArrow.png"
  for f in "$g"/dt*.png; do
    im "$f" -define png:exclude-chunks=date,time "PNG32:$f"
  done
}
desctree_graphics
# --- The web site wizard: the icon list of the tree definitions and the
# pictures of the four steps (resources/icons/wizard).
wizard_pictures() {
  local out="$icons/wizard" n=1 colour
  mkdir -p "$out"
  for colour in '#000080' '#000000' '#ff00ff' '#00ffff' '#ffff00' '#00ff00' '#006400' '#ff0000' '#808080' '#0000ff'; do
    im -size 16x16 xc:none -fill '#6b4423' -stroke none -draw 'rectangle 7,10 8,15' \
      -fill "$colour" -stroke '#303030' -draw 'polygon 8,1 14,8 11,8 14,12 2,12 5,8 2,8' \
      "PNG32:$out/tree_$(printf '%02d' $n).png"
    n=$((n + 1))
  done
  local frame=(-size 120x240 gradient:'#fdf6e3'-'#e6d7b0' -fill none -stroke '#8b5a2b' -strokewidth 3
    -draw 'rectangle 1,1 118,238')
  im "${frame[@]}" \
    -fill '#6b4423' -stroke none -draw 'rectangle 56,120 64,200' -draw 'polygon 60,150 30,125 34,120 60,142' \
    -draw 'polygon 60,140 92,115 95,121 62,148' \
    -fill '#3f8f3f' -draw 'circle 60,90 60,50' -fill '#56a856' -draw 'circle 35,110 35,88' -draw 'circle 86,108 86,86' \
    -fill white -stroke '#505050' -strokewidth 1 -draw 'rectangle 18,196 50,222' -draw 'rectangle 70,196 102,222' \
    -fill '#a0d0f0' -stroke none -draw 'rectangle 21,199 47,219' -draw 'rectangle 73,199 99,219' \
    "PNG32:$out/step0.png"
  im "${frame[@]}" -stroke '#505050' -strokewidth 4 \
    -draw 'line 30,50 30,190' -draw 'line 60,50 60,190' -draw 'line 90,50 90,190' \
    -fill '#2060c0' -stroke '#103070' -strokewidth 2 \
    -draw 'rectangle 20,80 40,96' -draw 'rectangle 50,140 70,156' -draw 'rectangle 80,100 100,116' \
    "PNG32:$out/step1.png"
  im "${frame[@]}" -fill '#f0c850' -stroke '#906010' -strokewidth 2 \
    -draw 'polygon 14,90 46,90 54,100 106,100 106,170 14,170' -fill '#f8e090' \
    -draw 'polygon 24,118 114,118 104,170 14,170' \
    -fill white -stroke '#505050' -strokewidth 1 -draw 'polygon 40,60 72,60 80,68 80,110 40,110' \
    "PNG32:$out/step2.png"
  im "${frame[@]}" -fill '#3f8f3f' -stroke '#2f6f2f' -strokewidth 2 -draw 'circle 60,120 60,70' \
    -fill none -stroke white -strokewidth 10 -draw 'polyline 38,122 55,140 84,100' \
    "PNG32:$out/step3.png"
  for f in "$out"/*.png; do
    im "$f" -define png:exclude-chunks=date,time "PNG32:$f"
  done
}
wizard_pictures
echo "graphics written"
