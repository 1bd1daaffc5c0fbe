# cmake -DIN=LUMO.COM -DOUT=image.cpp -P image.cmake: LUMO.COM as the
# DosImage array of image.h (IN empty: a build without the DOS program).
if(IN)
  file(READ ${IN} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
else()
  set(size 0)
  set(bytes "0")
endif()
file(WRITE ${OUT}.tmp "// Generated from LUMO.COM by src/machines/dos/image.cmake.\n#include \"machines/dos/image.h\"\n\nconst uint8_t DosImage[] = {\n${bytes}\n};\nconst size_t DosImageSize = ${size};\n")
file(RENAME ${OUT}.tmp ${OUT})
