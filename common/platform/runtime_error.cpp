#include "common/platform/runtime_error.h"

#include <cerrno>

namespace qf {

int DosErrorFromErrno(int error, bool writing) {
    switch (error) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR: return kPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS: return kAccessDenied;
        default: return writing ? kDiskWriteError : kDiskReadError;  // disk full included
    }
}

}  // namespace qf
