# Prepares the help project for chmcmd: checks that every page the contents
# tree and the index name exists, and writes the project into OUTPUT_DIR.
#
# The sources keep the pages' Chinese file names (the README links to them),
# but inside the compiled file every page gets an ASCII name (page-01.htm, ...
# in contents order): xchm opens no topic with a non-ASCII name from its
# contents tree, index or start page. Links between pages are renamed alike.
# The contents file is converted from UTF-8 to the help file's code page
# (0x804, GBK), in which viewers read it. The index stays UTF-8: chmcmd turns
# it into the binary keyword index (UTF-16) that viewers show, and reads its
# input as UTF-8. Pages stay UTF-8 and say so in their meta tag.
#
# cmake -DSOURCE_DIR=... -DOUTPUT_DIR=... -DICONV=iconv -P prepare_help_project.cmake
cmake_minimum_required(VERSION 3.20)

foreach(variable SOURCE_DIR OUTPUT_DIR ICONV)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "prepare_help_project: ${variable} is not set")
  endif()
endforeach()

set(project_file "${SOURCE_DIR}/tabrivo_help.hhp")
foreach(required contents.hhc index.hhk tabrivo_help.hhp manual.css)
  if(NOT EXISTS "${SOURCE_DIR}/${required}")
    message(FATAL_ERROR "Help manual: ${SOURCE_DIR}/${required} is missing")
  endif()
endforeach()

# The pages a sitemap file (.hhc, .hhk) names, in order of first mention.
function(sitemap_pages file out)
  file(READ "${file}" text)
  string(REGEX MATCHALL "<param name=\"Local\" value=\"[^\"]+\">" entries "${text}")
  set(pages "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^<param name=\"Local\" value=\"([^\"]+)\">$" "\\1" page "${entry}")
    list(APPEND pages "${page}")
  endforeach()
  list(REMOVE_DUPLICATES pages)
  set(${out} "${pages}" PARENT_SCOPE)
endfunction()

sitemap_pages("${SOURCE_DIR}/contents.hhc" contents_pages)
sitemap_pages("${SOURCE_DIR}/index.hhk" index_pages)
if(NOT contents_pages)
  message(FATAL_ERROR "Help manual: ${SOURCE_DIR}/contents.hhc names no page")
endif()

set(missing "")
foreach(page IN LISTS contents_pages index_pages)
  if(NOT EXISTS "${SOURCE_DIR}/${page}")
    list(APPEND missing "${page}")
  endif()
endforeach()
list(REMOVE_DUPLICATES missing)
foreach(page IN LISTS index_pages)
  if(NOT page IN_LIST contents_pages)
    message(FATAL_ERROR "Help manual: index.hhk names ${page}, which the contents tree does not list")
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing_text)
  message(FATAL_ERROR "Help manual: pages of the contents tree are missing from ${SOURCE_DIR}: ${missing_text}")
endif()

# Page file name -> name inside the compiled file.
set(number 0)
set(compiled_pages "")
foreach(page IN LISTS contents_pages)
  math(EXPR number "${number} + 1")
  if(number LESS 10)
    set(compiled "page-0${number}.htm")
  else()
    set(compiled "page-${number}.htm")
  endif()
  set(compiled_name_${number} "${compiled}")
  list(APPEND compiled_pages "${compiled}")
endforeach()

# Replaces each page name after `prefix` by its compiled name.
function(rename_pages text_variable prefix)
  set(text "${${text_variable}}")
  set(index 0)
  foreach(page IN LISTS contents_pages)
    math(EXPR index "${index} + 1")
    string(REPLACE "${prefix}${page}" "${prefix}${compiled_name_${index}}" text "${text}")
  endforeach()
  set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${OUTPUT_DIR}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}/images")

# Every link must lead to a page of the tree and every image must exist:
# the viewer shows neither fault, the reader only finds an empty page.
set(index 0)
foreach(page IN LISTS contents_pages)
  math(EXPR index "${index} + 1")
  file(READ "${SOURCE_DIR}/${page}" text)
  rename_pages(text "href=\"")
  string(REGEX MATCHALL "href=\"[^\"#:]+\\.htm" links "${text}")
  foreach(link IN LISTS links)
    if(NOT link MATCHES "^href=\"page-[0-9]+\\.htm$")
      string(REGEX REPLACE "^href=\"" "" target "${link}")
      message(FATAL_ERROR "Help manual: ${page} links to ${target}, which the contents tree does not list")
    endif()
  endforeach()
  string(REGEX MATCHALL "src=\"[^\"]+\"" sources "${text}")
  foreach(source IN LISTS sources)
    string(REGEX REPLACE "^src=\"([^\"]+)\"$" "\\1" image "${source}")
    if(NOT EXISTS "${SOURCE_DIR}/${image}")
      message(FATAL_ERROR "Help manual: ${page} shows ${image}, which is missing")
    endif()
  endforeach()
  # xchm's HTML view breaks lines only at spaces, so a Chinese paragraph
  # would run off the window: a space after each full-width punctuation mark
  # gives it places to break.
  foreach(mark "，" "。" "；" "：" "、" "）" "！" "？")
    string(REPLACE "${mark}" "${mark} " text "${text}")
  endforeach()
  file(WRITE "${OUTPUT_DIR}/${compiled_name_${index}}" "${text}")
endforeach()

file(COPY "${SOURCE_DIR}/manual.css" DESTINATION "${OUTPUT_DIR}")
file(GLOB images RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/images/*.png")
list(SORT images)
foreach(image IN LISTS images)
  file(COPY "${SOURCE_DIR}/${image}" DESTINATION "${OUTPUT_DIR}/images")
endforeach()

file(READ "${SOURCE_DIR}/index.hhk" text)
rename_pages(text "<param name=\"Local\" value=\"")
file(WRITE "${OUTPUT_DIR}/index.hhk" "${text}")

file(READ "${SOURCE_DIR}/contents.hhc" text)
rename_pages(text "<param name=\"Local\" value=\"")
file(WRITE "${OUTPUT_DIR}/contents.hhc.utf8" "${text}")
execute_process(COMMAND "${ICONV}" -f UTF-8 -t GBK "${OUTPUT_DIR}/contents.hhc.utf8"
                OUTPUT_FILE "${OUTPUT_DIR}/contents.hhc"
                ERROR_VARIABLE iconv_error
                RESULT_VARIABLE iconv_result)
if(NOT iconv_result EQUAL 0)
  message(FATAL_ERROR "Help manual: contents.hhc has characters outside GBK: ${iconv_error}")
endif()
file(REMOVE "${OUTPUT_DIR}/contents.hhc.utf8")

# The project: its options with the start page renamed, then every file.
file(READ "${project_file}" project)
string(REGEX REPLACE "\n\\[FILES\\].*$" "\n" project "${project}")
rename_pages(project "Default topic=")
string(APPEND project "\n[FILES]\n")
foreach(name IN LISTS compiled_pages images)
  string(APPEND project "${name}\n")
endforeach()
string(APPEND project "manual.css\n")
file(WRITE "${OUTPUT_DIR}/tabrivo_help.hhp" "${project}")

# Which source page became which compiled page, for whoever reads the file.
set(names "")
set(index 0)
foreach(page IN LISTS contents_pages)
  math(EXPR index "${index} + 1")
  string(APPEND names "${compiled_name_${index}}\t${page}\n")
endforeach()
file(WRITE "${OUTPUT_DIR}/page_names.txt" "${names}")
