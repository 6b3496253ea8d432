#!/bin/sh
# Makes the images of the navbar example page with ImageMagick and the DejaVu fonts. The page itself (navbar/index.html)
# is kept by hand; run this again only to change the images, and commit what it writes. The same run draws the sample
# site (navsite/: four pages with the navbar's logo and buttons, each with a panel of its own), whose pages are kept by
# hand too.
#
# make_navbar_images.sh --reexport DIR writes a re-export of the page into DIR, as a designer would
# hand it over after a round of changes that keeps the layers in their order: the logo redrawn at
# its size, the photograph enlarged (wider, inside the page's bounds), the caption layer moved 10
# right and 6 up. The tests keep one in tests/fixtures/navbar_reexport.
set -eu
example="$(cd "$(dirname "$0")" && pwd)/navbar"
if [ "${1:-}" = "--reexport" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 [--reexport DIR]" >&2; exit 2; }
  mkdir -p "$2/images"
  out="$(cd "$2" && pwd)"
  cp "$example"/images/* "$out/images/"
  sed -e 's/left:20px; top:220px; width:240px; height:30px/left:30px; top:214px; width:240px; height:30px/' \
      -e 's/left:20px; top:90px; width:240px; height:160px/left:20px; top:90px; width:260px; height:160px/' \
      -e 's|src="images/photo.jpg" width="240"|src="images/photo.jpg" width="260"|' \
      "$example/index.html" >"$out/index.html"
  cd "$out/images"
  convert -size 180x60 xc:none -fill '#a8321f' -draw 'roundrectangle 0,0 179,59 14,14' \
          -fill '#f2e232' -draw 'circle 40,30 40,12' -strip -depth 8 PNG32:logo.png
  convert -size 260x160 'gradient:#9fc4ff-#20406e' -fill '#f2b632' -draw 'circle 190,50 190,30' \
          -quality 85 -strip photo.jpg
  exit 0
fi
cd "$example/images"

# The logo: a PNG with real transparency around a rounded badge.
convert -size 180x60 xc:none -fill '#1f5fa8' -draw 'roundrectangle 0,0 179,59 14,14' \
        -fill '#f2b632' -draw 'circle 40,30 40,12' -strip -depth 8 PNG32:logo.png

# Navigation buttons: 120 by 32 GIFs, one image per state, each with its button's label so that any
# picture of the stage tells the buttons apart. The over and down images carry a yellow bar under
# the label; a button switched ON is lighter with a white bar.
button() { # name label colour bar-colour
  convert -size 120x32 "xc:$3" -fill "$4" -draw 'rectangle 0,27 119,31' \
          -font DejaVu-Sans-Bold -pointsize 14 -fill white -gravity center \
          -annotate +0-2 "$2" -strip "$1.gif"
}
button nav_home      Home '#2d3e50' '#2d3e50'
button nav_home_over Home '#34506b' '#f2b632'
button nav_home_down Home '#1b2733' '#f2b632'
button nav_about      About '#2d3e50' '#2d3e50'
button nav_about_over About '#34506b' '#f2b632'
button nav_about_down About '#1b2733' '#f2b632'
# News is a multi-state button: over, then down (also its ON image), then ON with the pointer
# over it.
button nav_news         News '#2d3e50' '#2d3e50'
button nav_news_over    News '#34506b' '#f2b632'
button nav_news_on      News '#4a6b8a' '#ffffff'
button nav_news_on_over News '#5a7fa3' '#ffffff'
button nav_contact      Contact '#2d3e50' '#2d3e50'
button nav_contact_over Contact '#34506b' '#f2b632'

# A photograph that shows its caption on rollover, and the caption over it with soft alpha.
convert -size 240x160 'gradient:#9fc4ff-#20406e' -fill '#f2b632' -draw 'circle 180,50 180,30' \
        -quality 85 -strip photo.jpg
convert -size 240x30 'xc:rgba(0,0,0,0.6)' -fill white -draw 'rectangle 10,12 150,18' -strip \
        PNG32:caption.png

# A notice layer the page keeps hidden until a script shows it.
convert -size 200x80 xc:'#fff4d6' -fill '#c0392b' -draw 'rectangle 0,0 199,7' -strip notice.png

# The sample site shares the navigation bar's images as drawn above, and gives each page a panel
# with its own title, so that a picture of the stage tells the pages apart.
site="$(cd "$example/../navsite" && pwd)/images"
mkdir -p "$site"
cp logo.png nav_*.gif "$site/"
panel() { # page title colour
  convert -size 400x160 "xc:$3" -fill '#ffffff' -draw 'rectangle 0,0 399,5' \
          -font DejaVu-Sans-Bold -pointsize 28 -fill white -gravity center -annotate +0+0 "$2" \
          -strip -depth 8 PNG24:"$site/panel_$1.png"
}
panel index   Welcome '#2f6f8f'
panel about   About   '#6f4f8f'
panel news    News    '#8f6f2f'
panel contact Contact '#2f8f5f'
