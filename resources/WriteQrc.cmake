# Writes OUT, a Qt resource collection listing every file under DIR by its path
# relative to DIR (bitmap/130.png becomes :/bitmap/130.png).
file(GLOB_RECURSE _files RELATIVE ${DIR} ${DIR}/*)
list(SORT _files)
set(_text "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
foreach(_f IN LISTS _files)
  if(_f MATCHES "\\.qrc$")
    continue()
  endif()
  string(APPEND _text "  <file alias=\"${_f}\">${_f}</file>\n")
endforeach()
string(APPEND _text "</qresource>\n</RCC>\n")
file(WRITE ${OUT} "${_text}")
