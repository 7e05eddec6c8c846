# SPDX-License-Identifier: GPL-3.0-or-later
# Runs makensis on the installed tree, telling it the tree's size for the list
# of installed apps.
file(GLOB_RECURSE files ${STAGE}/*)
set(bytes 0)
foreach(file IN LISTS files)
    file(SIZE ${file} size)
    math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR kilobytes "(${bytes} + 1023) / 1024")
execute_process(COMMAND ${MAKENSIS} -V2 -DVERSION=${VERSION} -DSTAGE=${STAGE} -DICON=${ICON}
                        -DOUTFILE=${OUTFILE} -DSIZE_KB=${kilobytes} ${SCRIPT}
                COMMAND_ERROR_IS_FATAL ANY)
