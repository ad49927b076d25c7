# A layer's target makes only its own folders includable ("core/...", "simulation/world/..."):
# the folders are linked into a folder of the build that the target exports in place of the
# whole source tree, so a layer compiles only against the layers it links.
function(velmor_headers target)
  set(root ${PROJECT_BINARY_DIR}/headers/${target})
  foreach(folder IN LISTS ARGN)
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
