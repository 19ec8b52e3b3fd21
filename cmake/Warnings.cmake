# One place for the compiler flags every target of the project uses.
add_library(kestrel_flags INTERFACE)
target_compile_features(kestrel_flags INTERFACE cxx_std_20)
target_compile_options(kestrel_flags INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(KESTREL_SANITIZE)
    target_compile_options(kestrel_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(kestrel_flags INTERFACE -fsanitize=address,undefined)
endif()
if(KESTREL_FUZZ)
    # Coverage for libFuzzer in every object; the fuzz target links the fuzzer itself.
    target_compile_options(kestrel_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(KESTREL_DEBUG_CHECKS)
    target_compile_definitions(kestrel_flags INTERFACE KESTREL_DEBUG_CHECKS=1)
endif()

# Profile-guided optimisation (tools/build-pgo.sh): "generate" builds programs that record
# where they spend their time, "use" rebuilds them laid out for it. Both stages must use
# the same build folder, since the recorded files are named after the objects.
set(KESTREL_PROFILE "" CACHE STRING "Profile-guided optimisation stage: empty, generate or use")
set(KESTREL_PROFILE_DIR "${CMAKE_BINARY_DIR}/profile" CACHE PATH "Where the recorded profile lives")
if(KESTREL_PROFILE STREQUAL "generate")
    target_compile_options(kestrel_flags INTERFACE -fprofile-generate -fprofile-update=single
        -fprofile-dir=${KESTREL_PROFILE_DIR})
    target_link_options(kestrel_flags INTERFACE -fprofile-generate)
elseif(KESTREL_PROFILE STREQUAL "use")
    # Code the training did not reach keeps its ordinary optimisation.
    target_compile_options(kestrel_flags INTERFACE -fprofile-use -fprofile-partial-training
        -fprofile-dir=${KESTREL_PROFILE_DIR} -Wno-missing-profile)
elseif(NOT KESTREL_PROFILE STREQUAL "")
    message(FATAL_ERROR "KESTREL_PROFILE must be empty, generate or use")
endif()
