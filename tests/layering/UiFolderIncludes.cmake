# SPDX-License-Identifier: GPL-3.0-or-later
# The folders of src/ui include one another only downwards. Run as
#   cmake -DUI_DIR=<src/ui> -P UiFolderIncludes.cmake
# it reads every '#include "folder/..."' line of src/ui and fails, naming the
# file and the line, on an include the table below does not allow.
#
# The shared folders, lowest first: support/ (helpers), widgets/ (the
# controls), accessibility/ (what screen readers are told of the controls).
# The feature folders (find/, changes/, exchange/, lending/) use the shared
# ones but not one another; main/, the frame, wires them all; main.cpp, the
# program, sits on top. A folder may always include its own files.

# One entry a folder: "folder:the folders it may include".
set(allowed
    "support:"
    "widgets:support"
    "accessibility:widgets support"
    "find:accessibility widgets support"
    "changes:accessibility widgets support"
    "exchange:accessibility widgets support"
    "lending:accessibility widgets support"
    "main:find changes exchange lending accessibility widgets support"
    ".:main find changes exchange lending accessibility widgets support")

# Includes against the table still to be undone, each "file:included folder";
# none is to be added.
set(pending
    "support/Application.cpp:accessibility"
    "widgets/BookListView.cpp:accessibility"
    "widgets/PageControlWidget.cpp:accessibility"
    "changes/BookChanges.cpp:main"
    "lending/LendingActions.cpp:main")

cmake_minimum_required(VERSION 3.25)

if(NOT UI_DIR)
    message(FATAL_ERROR "UI_DIR is not set")
endif()
foreach(entry IN LISTS allowed)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 folder)
    set(may_${folder} "")
    list(LENGTH parts count)
    if(count GREATER 1)
        list(GET parts 1 below)
        separate_arguments(may_${folder} UNIX_COMMAND "${below}")
    endif()
    list(APPEND folders ${folder})
endforeach()

set(wrong "")
set(used_pending "")
file(GLOB_RECURSE sources RELATIVE ${UI_DIR} ${UI_DIR}/*.cpp ${UI_DIR}/*.h)
list(SORT sources)
foreach(source IN LISTS sources)
    get_filename_component(folder ${source} DIRECTORY)
    if(folder STREQUAL "")
        set(folder ".")
    endif()
    if(NOT folder IN_LIST folders)
        list(APPEND wrong "${source}: the folder '${folder}' has no row in the table")
        continue()
    endif()
    file(STRINGS ${UI_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" target "${line}")
        if(target STREQUAL folder OR target IN_LIST may_${folder})
            continue()
        endif()
        if(NOT target IN_LIST folders)
            list(APPEND wrong "${source}: ${line}: '${target}' is no folder of src/ui")
        elseif("${source}:${target}" IN_LIST pending)
            list(APPEND used_pending "${source}:${target}")
        else()
            list(APPEND wrong "${source}: ${line}: ${folder}/ must not include ${target}/")
        endif()
    endforeach()
endforeach()

# An undone exception is taken off the list, so that it cannot come back
# (not for a folder made to show a wrong include: -DONLY_THE_TABLE=ON).
if(ONLY_THE_TABLE)
    set(pending "")
endif()
foreach(entry IN LISTS pending)
    if(NOT entry IN_LIST used_pending)
        list(APPEND wrong "${entry}: no longer included, so take it off the list of pending includes")
    endif()
endforeach()

if(wrong)
    # One line each, unwrapped, for the reader and for the test of the check.
    foreach(line IN LISTS wrong)
        execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${line}")
    endforeach()
    message(FATAL_ERROR "Includes between the folders of src/ui against their order")
endif()
message(STATUS "The folders of src/ui include one another only downwards.")
