# cmake -DSTYLE=report.css -DSCRIPT=report.js -DOUT=report_assets.cpp -P embed_assets.cmake
# Writes the report page's style sheet and script as two C++ strings.
file(READ ${STYLE} style)
file(READ ${SCRIPT} script)
foreach(text style script)
  string(FIND "${${text}}" ")lksp_asset\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${text} holds the raw string's end")
  endif()
endforeach()
file(WRITE ${OUT}.new
  "// Made by host/report/embed_assets.cmake from host/report/page/: edit those files.\n"
  "namespace larkspur_report {\n"
  "extern const char kReportStyle[] = R\"lksp_asset(${style})lksp_asset\";\n"
  "extern const char kReportScript[] = R\"lksp_asset(${script})lksp_asset\";\n"
  "}  // namespace larkspur_report\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
