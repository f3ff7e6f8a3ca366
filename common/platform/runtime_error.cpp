/*
 * Translates host errno values into DOS run-time error numbers and picks out the write failures
 * caused by lack of room.
 */
#include "common/platform/runtime_error.h"

#include <cerrno>

namespace qf {

bool RuntimeError::outOfSpace() const {
    // DosErrorFromErrno sends these three to 101 through its default case, so only the stored
    // errno tells them from other write errors.
    return number_ == kDiskWriteError && (systemError_ == ENOSPC || systemError_ == EFBIG || systemError_ == EDQUOT);
}

int DosErrorFromErrno(int error, bool writing) {
    switch (error) {
        case ENOENT: return writing ? kPathNotFound : kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return kPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EEXIST:
        case ETXTBSY:
        case EBUSY: return kAccessDenied;
        case EMFILE:
        case ENFILE: return 4;  // too many open files
        case EBADF: return kFileNotOpen;
        default: return writing ? kDiskWriteError : kDiskReadError;
    }
}

}  // namespace qf
