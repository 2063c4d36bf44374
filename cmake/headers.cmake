# Each library of src/ publishes its own folder, and nothing else of src/: a
# source can include a header only of a library its target links (directly or
# through PUBLIC links), so an include against the direction of the libraries
# fails to compile instead of being kept out by habit. The includes keep their
# "folder/header.h" form: the published folder holds one link, named for the
# library's folder, to that folder.
function(obravix_publish_headers target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()
