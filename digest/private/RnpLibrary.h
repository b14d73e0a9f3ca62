// librnp's functions as the OpenPGP checks call them. On Unix the library is
// loaded on the first OpenPGP signature or key, not at every start: with
// Botan and what they pull in it would cost each start some 3 ms, most of a
// small file's run. On Windows it is linked in as before.
#pragma once

#include <rnp/rnp.h>

#include <string>

#define TALLYHASH_RNP_FUNCTIONS(X)        \
    X(rnp_buffer_destroy)                 \
    X(rnp_detect_key_format)              \
    X(rnp_ffi_create)                     \
    X(rnp_ffi_destroy)                    \
    X(rnp_get_public_key_count)           \
    X(rnp_input_destroy)                  \
    X(rnp_input_from_memory)              \
    X(rnp_key_get_fprint)                 \
    X(rnp_key_get_primary_fprint)         \
    X(rnp_key_get_primary_uid)            \
    X(rnp_key_get_uid_at)                 \
    X(rnp_key_get_uid_count)              \
    X(rnp_key_handle_destroy)             \
    X(rnp_key_is_revoked)                 \
    X(rnp_key_is_sub)                     \
    X(rnp_key_valid_till)                 \
    X(rnp_load_keys)                      \
    X(rnp_locate_key)                     \
    X(rnp_op_verify_create)               \
    X(rnp_op_verify_destroy)              \
    X(rnp_op_verify_detached_create)      \
    X(rnp_op_verify_execute)              \
    X(rnp_op_verify_get_signature_at)     \
    X(rnp_op_verify_get_signature_count)  \
    X(rnp_op_verify_signature_get_handle) \
    X(rnp_op_verify_signature_get_key)    \
    X(rnp_op_verify_signature_get_status) \
    X(rnp_output_destroy)                 \
    X(rnp_output_memory_get_buf)          \
    X(rnp_output_to_memory)               \
    X(rnp_result_to_string)               \
    X(rnp_signature_get_creation)         \
    X(rnp_signature_get_key_fprint)       \
    X(rnp_signature_get_keyid)            \
    X(rnp_signature_handle_destroy)

namespace signature_detail
{

struct RnpLibrary
{
#define TALLYHASH_RNP_POINTER(name) decltype(&::name) name = nullptr;
    TALLYHASH_RNP_FUNCTIONS(TALLYHASH_RNP_POINTER)
#undef TALLYHASH_RNP_POINTER
};

// The library, loaded once, on the first call; null when it cannot be loaded,
// with the system's words in problem when given.
const RnpLibrary* Rnp(std::string* problem = nullptr);

} // namespace signature_detail
