# Checks that every file of one part of one folder includes only what that
# part may use, and fails naming each include that does not. Run by the build
# (cmake/Quillon.cmake) before the part is compiled:
#   cmake -DFOLDER=fax -DPART=core -DUSES=foundation,codec,page
#         -DFOLDERS=<all folders, lowest first, comma-separated> -DROOT=<source root>
#         -DSTAMP=<file touched when all is well> -P CheckLayering.cmake
#
# A part may include:
#   - its own folder's core/ and its own part;
#   - the core/ of every folder in its USES, and their ui/ when it is a ui/
#     part itself;
#   - headers without a folder (the build's generated BuildInfo.h).
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" uses "${USES}")
string(REPLACE "," ";" folders "${FOLDERS}")
list(FIND folders ${FOLDER} own_level)

file(GLOB_RECURSE files RELATIVE ${ROOT}
     ${ROOT}/${FOLDER}/${PART}/*.h ${ROOT}/${FOLDER}/${PART}/*.cpp ${ROOT}/${FOLDER}/${PART}/*.inc)
list(SORT files)

set(problems "")
foreach(file IN LISTS files)
  file(READ ${ROOT}/${file} content)
  string(REGEX MATCHALL "#[ \t]*include[ \t]*\"[^\"]*\"" includes "${content}")
  foreach(directive IN LISTS includes)
    string(REGEX REPLACE ".*\"([^\"]*)\"" "\\1" path "${directive}")
    if(NOT path MATCHES "/")
      continue()
    endif()
    string(REGEX MATCH "^[^/]*" target_folder "${path}")
    string(REGEX REPLACE "^[^/]*/([^/]*).*" "\\1" target_part "${path}")
    set(why "")
    if(path MATCHES "(^|/)\\.\\.(/|$)")
      set(why "name headers from the source root, without \"..\"")
    elseif(target_folder STREQUAL FOLDER)
      if(NOT target_part STREQUAL PART AND NOT target_part STREQUAL "core")
        set(why "${FOLDER}/${PART} may include only ${FOLDER}/core and itself")
      endif()
    elseif(target_folder IN_LIST uses)
      if(NOT target_part STREQUAL "core" AND NOT (target_part STREQUAL "ui" AND PART STREQUAL "ui"))
        set(why "only a ui/ part may include another folder's ${target_part}/")
      endif()
    elseif(target_folder IN_LIST folders)
      list(FIND folders ${target_folder} target_level)
      if(target_level GREATER own_level)
        set(why "${target_folder} lies above ${FOLDER}: includes run down only")
      else()
        string(CONCAT why "${target_folder} is not among the folders ${FOLDER}/${PART} uses "
                          "(USES in the CMakeLists.txt that builds it)")
      endif()
    else()
      set(why "${target_folder}/ is not part of the program")
    endif()
    if(why)
      string(FIND "${content}" "${directive}" offset)
      string(SUBSTRING "${content}" 0 ${offset} before)
      string(REGEX MATCHALL "\n" newlines "${before}")
      list(LENGTH newlines line)
      math(EXPR line "${line} + 1")
      string(APPEND problems "  ${file}:${line}: \"${path}\": ${why}\n")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN uses " " uses_text)
  if(NOT uses_text)
    set(uses_text "(none)")
  endif()
  message(FATAL_ERROR
          "Includes that break the layering of the folders (see ARCHITECTURE.md):\n"
          "${problems}"
          "${FOLDER}/${PART} may use: ${uses_text}")
endif()
file(TOUCH ${STAMP})
