# The game's sound recipes and the clips made from them: every art/audio/{sfx,music}/<name>.json
# becomes <name>.ogg (<name>.wav when sox is missing) in QEL_AUDIO_CLIP_DIR, by the target
# qel_audio_clips (tools/soundgen). Include this file anywhere to get:
#   QEL_AUDIO_CLIP_DIR    ${CMAKE_BINARY_DIR}/art-build/audio
#   QEL_AUDIO_CLIP_EXT    .ogg or .wav
#   QEL_AUDIO_RECIPES     the recipe files
#   QEL_AUDIO_CLIP_NAMES  the clip names (the sound names the app plays)
#   QEL_AUDIO_CLIP_FILES  the clip files, in the same order
# Sets variables only, so each directory that needs the lists includes it itself.
find_program(QEL_SOX sox)
set(QEL_AUDIO_CLIP_DIR ${CMAKE_BINARY_DIR}/art-build/audio)
if(QEL_SOX)
  set(QEL_AUDIO_CLIP_EXT .ogg)
else()
  message(WARNING "sox not found: audio clips are built as WAV")
  set(QEL_AUDIO_CLIP_EXT .wav)
endif()
file(GLOB QEL_AUDIO_RECIPES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sfx/*.json ${CMAKE_CURRENT_LIST_DIR}/music/*.json)
set(QEL_AUDIO_CLIP_NAMES "")
set(QEL_AUDIO_CLIP_FILES "")
foreach(recipe ${QEL_AUDIO_RECIPES})
  get_filename_component(name ${recipe} NAME_WE)
  list(APPEND QEL_AUDIO_CLIP_NAMES ${name})
  list(APPEND QEL_AUDIO_CLIP_FILES ${QEL_AUDIO_CLIP_DIR}/${name}${QEL_AUDIO_CLIP_EXT})
endforeach()
