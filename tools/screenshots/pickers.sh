# The legend's pickers, shown by their probe one after the other: the symbol dialog holding the
# star drawing, the font-character dialog on Wingdings with a character chosen, the bitmap dialog
# and the field-factor dialog. Run by scripts/screenshots.sh, which provides $window, shot, settle, xdo
# and fill_screen.
# probe: ui_pickers_probe symbol:star.svg font:Wingdings:74:NORMAL bitmap:none.png field:AREA,NAME,POP
# window: ^File Symbol$

# Closes the dialog with Esc and waits for the next one, by its title.
next_dialog() {
  xdotool key Escape
  xdo search --sync --onlyvisible --name "$1" >/dev/null
  settle 2
}

xdo windowactivate --sync "$window"
settle 2
shot symbol
next_dialog '^Font Symbol$'
shot font
next_dialog '^Select Bitmap$'
shot bitmap
next_dialog '^Use field values$'
shot field
