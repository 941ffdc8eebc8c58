# Makes the source file of the stroke font from a Hershey font file, which has a glyph on each line
# after eight columns of numbers.

find_file(VEK_FONT rowmans.jhf PATHS /usr/share/hershey-fonts REQUIRED NO_CMAKE_FIND_ROOT_PATH
          DOC "The simplex Roman Hershey font")

file(READ ${VEK_FONT} font)
string(REGEX REPLACE "........([^\n]*)\n" "    R\"glyph(\\1)glyph\",\n" glyphs "${font}")
configure_file(platform/core/Font.cpp.in Font.cpp @ONLY)
