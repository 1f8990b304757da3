# The legend's pickers, shown by their probe one after the other: the symbol dialog holding the
# star drawing, the font-character dialog on Wingdings with a character chosen, the bitmap dialog
# and the field-factor dialog. Run by scripts/screenshots.sh, which provides $window, shot and settle.
# probe: ui_pickers_probe symbol:star.svg font:Wingdings:74:NORMAL bitmap:none.png field:AREA,NAME,POP
# window: ^File Symbol$

settle 2
shot symbol
xdotool key --window "$window" Escape
font="$(timeout 20 xdotool search --sync --onlyvisible --name '^Font Symbol$' | head -n 1)"
settle 2
shot font
xdotool key --window "$font" Escape
bitmap="$(timeout 20 xdotool search --sync --onlyvisible --name '^Select Bitmap$' | head -n 1)"
settle 1
shot bitmap
xdotool key --window "$bitmap" Escape
timeout 20 xdotool search --sync --onlyvisible --name '^Use field values$' >/dev/null
settle 1
shot field
