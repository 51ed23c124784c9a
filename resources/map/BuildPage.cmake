# Writes OUT, the map page, from the page source PAGE with the vendored Leaflet
# style sheet CSS and script JS inlined, so the page loads nothing but tiles.
file(READ ${PAGE} _page)
file(READ ${CSS} _css)
file(READ ${JS} _js)
string(FIND "${_js}" "</script" _a)
string(FIND "${_css}" "</style" _b)
if(NOT _a EQUAL -1 OR NOT _b EQUAL -1)
  message(FATAL_ERROR "the Leaflet files cannot be inlined as they are")
endif()
string(REPLACE "/*@LEAFLET_CSS@*/" "${_css}" _page "${_page}")
string(REPLACE "/*@LEAFLET_JS@*/" "${_js}" _page "${_page}")
file(WRITE ${OUT} "${_page}")
