/*
 * Keeps the calling thread's most recent result in a thread_local and maps result codes to fixed
 * texts, which ZipResultMessage copies into UTF-16 buffers. StoreResult is the single writer and
 * returns its argument, so callers can store and return in one expression.
 */
#include "common/zip/ZipResult.h"

#include <cstring>

namespace corvane::zip {

namespace {
// Each thread has its own copy, starting at ZIP_OK.
thread_local ZipResult t_lastResult = ZIP_OK;
}

ZipResult LastResult() { return t_lastResult; }

ZipResult StoreResult(ZipResult result) {
    t_lastResult = result;
    return result;
}

// Unlisted codes return a generic text rather than null, so callers can pass the result straight
// to strlen.
const char* ResultText(ZipResult code) {
    switch (code) {
    case ZIP_OK: return "Success";
    case ZIP_ERR_DUPHANDLE: return "Culdn't duplicate handle";
    case ZIP_ERR_OPEN: return "Couldn't create/open file";
    case ZIP_ERR_ALLOC: return "Failed to allocate memory";
    case ZIP_ERR_WRITE: return "Error writing to file";
    case ZIP_ERR_NOTFOUND: return "File not found in the zipfile";
    case ZIP_MORE: return "Still more data to unzip";
    case ZIP_ERR_CORRUPT: return "Zipfile is corrupt or not a zipfile";
    case ZIP_ERR_READ: return "Error reading file";
    case ZIP_ERR_UNSAFE: return "Entry name or type not allowed for extraction";
    case ZIP_ERR_LIMIT: return "Zipfile exceeds the extraction limits";
    case ZIP_ERR_DISKFULL: return "Not enough free space for the entry";
    case ZIP_ERR_PASSWORD: return "Correct password required";
    case ZIP_ERR_ARGS: return "Caller: faulty arguments";
    case ZIP_ERR_NOTMEMORY: return "Caller: can only get memory of a memory zipfile";
    case ZIP_ERR_MEMSIZE: return "Caller: not enough space allocated for memory zipfile";
    case ZIP_ERR_PREVIOUS: return "Caller: there was a previous error";
    case ZIP_ERR_ENDED: return "Caller: additions to the zip have already been ended";
    case ZIP_ERR_MISSIZE: return "Zip-bug: the anticipated size turned out wrong";
    case ZIP_ERR_PARTIAL: return "Caller: the file had already been partially unzipped";
    case ZIP_ERR_MODE: return "Caller: mixing creation and opening of zip";
    case ZIP_ERR_NOTINITED: return "Zip-bug: internal initialisation not completed";
    case ZIP_ERR_SEEK: return "Zip-bug: trying to seek the unseekable";
    case ZIP_ERR_NOCHANGE: return "Zip-bug: tried to change mind, but not allowed";
    case ZIP_ERR_FLATE: return "Zip-bug: an internal error during flation";
    default: return "unknown zip result code";
    }
}

}  // namespace corvane::zip

// The returned length is the full text length, whatever was copied. For example, "Success" into a
// buffer of size 4 copies "Suc" plus a terminator and returns 7. Widening each char to char16_t
// gives the right text only because the texts are ASCII.
int ZipResultMessage(ZipResult code, char16_t* buffer, int size) {
    if (code == ZIP_LAST_RESULT) code = corvane::zip::LastResult();
    const char* text = corvane::zip::ResultText(code);   // all texts are ASCII
    const int length = static_cast<int>(std::strlen(text));
    if (buffer && size > 0) {
        const int n = length < size - 1 ? length : size - 1;
        for (int i = 0; i < n; ++i) buffer[i] = static_cast<char16_t>(text[i]);
        buffer[n] = 0;
    }
    return length;
}
