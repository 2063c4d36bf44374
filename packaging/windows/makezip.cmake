# Lays out the Windows program's folder and zips it (cmake -P, from the
# target windows-zip): PROGRAM, INSTALLATION (the demo installation), QT_PLUGINS,
# DLL_DIRS (where the DLLs the program needs are found), TRANSLATIONS, OBJDUMP,
# STRIP, STAGE (the folder made) and ZIP.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})

function(stripped_copy file destination)
  get_filename_component(name ${file} NAME)
  file(COPY ${file} DESTINATION ${destination})
  execute_process(COMMAND ${STRIP} --strip-unneeded ${destination}/${name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not strip ${destination}/${name}")
  endif()
endfunction()

# Qt loads these by name: the windows platform, the picture formats of the
# entries (PNG is built in), SVG icons and the system's widget style.
set(plugins platforms/qwindows.dll imageformats/qjpeg.dll imageformats/qsvg.dll
            imageformats/qico.dll imageformats/qgif.dll iconengines/qsvgicon.dll
            styles/qwindowsvistastyle.dll)
stripped_copy(${PROGRAM} ${STAGE})
set(plugin_files)
foreach(plugin ${plugins})
  get_filename_component(folder ${plugin} DIRECTORY)
  stripped_copy(${QT_PLUGINS}/${plugin} ${STAGE}/plugins/${folder})
  list(APPEND plugin_files ${QT_PLUGINS}/${plugin})
endforeach()

# The DLLs the program and the plugins import, and those they import in turn,
# found in DLL_DIRS by name whatever its case (Windows ignores it); what is not
# found there must be Windows' own.
foreach(dir ${DLL_DIRS})
  file(GLOB dlls ${dir}/*.dll)
  foreach(dll ${dlls})
    get_filename_component(name ${dll} NAME)
    string(TOLOWER ${name} name)
    if(NOT DEFINED where_${name})
      set(where_${name} ${dll})
    endif()
  endforeach()
endforeach()
set(pending ${PROGRAM} ${plugin_files})
set(seen)
while(pending)
  list(POP_FRONT pending file)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not read the imports of ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
  foreach(import ${imports})
    string(REGEX REPLACE "^DLL Name: *" "" name "${import}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" name)
    if(name IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${name})
    if(DEFINED where_${name})
      stripped_copy(${where_${name}} ${STAGE})
      list(APPEND pending ${where_${name}})
    elseif(NOT name MATCHES "^(api-ms-win-.*|kernel32|user32|gdi32|advapi32|shell32|ole32|\
oleaut32|comdlg32|comctl32|imm32|winmm|ws2_32|wldap32|crypt32|secur32|bcrypt|ncrypt|iphlpapi|dnsapi|winhttp|\
dwmapi|uxtheme|version|netapi32|userenv|mpr|dwrite|d2d1|d3d9|d3d11|d3d12|dxgi|setupapi|\
shlwapi|wtsapi32|msvcrt|authz|wintrust|normaliz|shcore)\\.dll$|^winspool\\.drv$")
      message(FATAL_ERROR "${file} needs ${name}, which is neither in ${DLL_DIRS} nor Windows' own")
    endif()
  endforeach()
endwhile()

file(WRITE ${STAGE}/qt.conf "[Paths]\nPrefix = .\nPlugins = plugins\nTranslations = translations\n")
file(COPY ${TRANSLATIONS}/qtbase_pt_BR.qm DESTINATION ${STAGE}/translations)

# The installation as the program expects it beside itself; update/ holds the
# release notes and nothing else (no manifest, no installer of a past run).
foreach(folder data media docs)
  file(COPY ${INSTALLATION}/${folder} DESTINATION ${STAGE})
endforeach()
file(MAKE_DIRECTORY ${STAGE}/update)
file(GLOB left ${INSTALLATION}/update/*)
list(REMOVE_ITEM left ${INSTALLATION}/update/whatsnew.txt)
if(left)
  message(FATAL_ERROR "the installation's update/ folder holds more than the release notes: ${left}")
endif()
if(EXISTS ${INSTALLATION}/update/whatsnew.txt)
  file(COPY ${INSTALLATION}/update/whatsnew.txt DESTINATION ${STAGE}/update)
endif()

get_filename_component(parent ${STAGE} DIRECTORY)
get_filename_component(name ${STAGE} NAME)
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${name}
                WORKING_DIRECTORY ${parent} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${ZIP}")
endif()
