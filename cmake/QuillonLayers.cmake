# The layers the build enforces: the run's core and what it stands on link
# QtCore only, so that a widget cannot slip into the walk and both hosts (the
# report window and the terminal) stay hosts of one run. Checked when the
# build is generated, over every library a target links, directly or not.

# Appends to out_var every target that target links, transitively.
function(_quillon_linked_targets target out_var)
  set(seen ${${out_var}})
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link ${links})
      # $<LINK_ONLY:X> and similar wrappers still name a linked target.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.+)>$" "\\1" link "${link}")
      list(APPEND todo ${link})
    endforeach()
  endwhile()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

# Fails the generation of the build when target links one of the forbidden
# targets (Qt6::Widgets, Qt6::Gui), naming the chain's start.
function(quillon_require_qtcore_only target)
  if(NOT TARGET ${target})
    return()
  endif()
  set(linked)
  _quillon_linked_targets(${target} linked)
  foreach(forbidden Qt6::Widgets Qt6::Gui Qt::Widgets Qt::Gui)
    if(forbidden IN_LIST linked)
      message(FATAL_ERROR "${target} must link QtCore only, but it links ${forbidden} "
                          "(through: ${linked})")
    endif()
  endforeach()
endfunction()

# The run's core, what it stands on, its test helpers and every test in its
# folder.
function(quillon_check_core_layers)
  foreach(library quillon_platform quillon_util quillon_scrambling quillon_run quillon_run_testing)
    quillon_require_qtcore_only(${library})
  endforeach()
  get_property(run_targets DIRECTORY ${PROJECT_SOURCE_DIR}/app/run PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${run_targets})
    quillon_require_qtcore_only(${target})
  endforeach()
endfunction()
