# Placeholder: the font generator fills KESTRIM_FONT_SOURCES.
set(KESTRIM_FONT_SOURCES "")
