# Warnings for our own targets: call tavrel_warnings(<target>).
function(tavrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()
