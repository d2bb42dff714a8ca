# cmake -DIN=FILE -DOUT=FILE.cpp -DNAME=kName -DNAMESPACE=ns -DHEADER=path/of/declaring.h
#       -P embed_text.cmake
# Writes the text of a source file (a script, a style sheet) as a C++ string, so that the file
# stays a file of its own language (linted, tested, read as what it is) and the program carries
# it: const char* const ns::kName, declared in HEADER.
file(READ ${IN} text)
string(FIND "${text}" ")lksp_text\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw string's end, )lksp_text\"")
endif()
get_filename_component(source ${IN} NAME)
file(WRITE ${OUT}.new
  "// Made by cmake/embed_text.cmake from ${source}: edit that file.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace ${NAMESPACE} {\n"
  "extern const char* const ${NAME} = R\"lksp_text(${text})lksp_text\";\n"
  "}  // namespace ${NAMESPACE}\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
