# Warnings and sanitizers for every target of the project, through one interface library.
add_library(cuebrow_options INTERFACE)
target_compile_options(cuebrow_options INTERFACE -Wall -Wextra -Wpedantic)
if(CUEBROW_WERROR)
  target_compile_options(cuebrow_options INTERFACE -Werror)
endif()

if(CUEBROW_SANITIZE)
  set(_san "-fsanitize=${CUEBROW_SANITIZE}")
  target_compile_options(cuebrow_options INTERFACE ${_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(cuebrow_options INTERFACE ${_san})
endif()
