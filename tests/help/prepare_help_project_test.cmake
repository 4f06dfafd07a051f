# The script that prepares the help project, run on copies of the manual:
# a complete copy is prepared; a copy that lacks a page of the contents tree,
# whose index or links name a page outside the tree, or whose page shows a
# missing image, stops with a message naming the page, which stops the build.
#
# cmake -DSCRIPT=prepare_help_project.cmake -DMANUAL=resources/help/manual
#       -DWORK=<scratch folder> -P prepare_help_project_test.cmake
cmake_minimum_required(VERSION 3.20)

find_program(ICONV iconv REQUIRED)
file(REMOVE_RECURSE "${WORK}")

# Runs the script on a fresh copy of the manual after `change` (a CMake
# snippet that may use ${copy}); checks its outcome against `expected`:
# "ok", or a text the error must contain.
function(check_case name change expected)
  set(copy "${WORK}/${name}/manual")
  set(output "${WORK}/${name}/project")
  file(COPY "${MANUAL}/" DESTINATION "${copy}")
  cmake_language(EVAL CODE "${change}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${copy} -DOUTPUT_DIR=${output} -DICONV=${ICONV}
            -P "${SCRIPT}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(expected STREQUAL "ok")
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${name}: expected success, got ${result}: ${err}")
    endif()
  else()
    if(result EQUAL 0)
      message(FATAL_ERROR "${name}: expected the script to fail")
    endif()
    # CMake wraps long messages over several indented lines.
    string(REGEX REPLACE "[ \n]+" " " flat "${err}")
    string(FIND "${flat}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${name}: expected \"${expected}\" in: ${err}")
    endif()
  endif()
  message(STATUS "${name}: as expected")
endfunction()

check_case(complete "" ok)
set(project "${WORK}/complete/project")
foreach(file tabrivo_help.hhp contents.hhc index.hhk manual.css page-01.htm page-15.htm)
  if(NOT EXISTS "${project}/${file}")
    message(FATAL_ERROR "complete: ${file} was not written")
  endif()
endforeach()
if(EXISTS "${project}/page-16.htm")
  message(FATAL_ERROR "complete: more pages than the contents tree lists")
endif()
# The page order is the tree's, and links between pages follow the renaming.
file(READ "${project}/page_names.txt" names)
string(FIND "${names}" "page-10.htm\t序时账.htm\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "complete: unexpected page names:\n${names}")
endif()
file(READ "${project}/page-09.htm" balance_page)
string(REGEX MATCHALL "href=\"[^\"]+\\.htm\"" links "${balance_page}")
if(NOT "href=\"page-10.htm\"" IN_LIST links)
  message(FATAL_ERROR "complete: page-09.htm does not link to page-10.htm: ${links}")
endif()
foreach(link IN LISTS links)
  if(NOT link MATCHES "^href=\"page-[0-9][0-9]\\.htm\"$")
    message(FATAL_ERROR "complete: a link of page-09.htm was not renamed: ${link}")
  endif()
endforeach()
file(READ "${project}/tabrivo_help.hhp" hhp)
if(NOT hhp MATCHES "Default topic=page-01.htm" OR NOT hhp MATCHES "Full-text search=Yes"
   OR NOT hhp MATCHES "Index file=index.hhk")
  message(FATAL_ERROR "complete: unexpected project file:\n${hhp}")
endif()

check_case(missing_page
  [[file(REMOVE "${copy}/序时账.htm")]]
  "pages of the contents tree are missing from ${WORK}/missing_page/manual: 序时账.htm")
check_case(two_missing_pages
  [[file(REMOVE "${copy}/功能说明.htm" "${copy}/导入审计系统.htm")]]
  "missing from ${WORK}/two_missing_pages/manual: 功能说明.htm, 导入审计系统.htm")
check_case(index_outside_the_tree
  [[file(READ "${copy}/index.hhk" text)
    string(REPLACE "value=\"序时账.htm\"" "value=\"旧页面.htm\"" text "${text}")
    file(WRITE "${copy}/index.hhk" "${text}")]]
  "index.hhk names 旧页面.htm, which the contents tree does not list")
check_case(link_outside_the_tree
  [[file(READ "${copy}/序时账.htm" text)
    string(REPLACE "href=\"科目余额表.htm\"" "href=\"科目表.htm\"" text "${text}")
    file(WRITE "${copy}/序时账.htm" "${text}")]]
  "序时账.htm links to 科目表.htm, which the contents tree does not list")
check_case(missing_image
  [[file(REMOVE "${copy}/images/mapping-journal.png")]]
  "序时账.htm shows images/mapping-journal.png, which is missing")
check_case(missing_contents
  [[file(REMOVE "${copy}/contents.hhc")]]
  "contents.hhc is missing")

file(REMOVE_RECURSE "${WORK}")
