#include "files/file_hooks.h"

namespace quav {

FileHooks file_hooks;

}  // namespace quav
