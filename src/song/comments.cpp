/*
 * Owns the comments text as one heap block and replaces it whole. SetCommentsText copies into a
 * new block, has MakeNotepadText put the line feed and zero in place, and only then frees the old
 * one, so a failed allocation loses nothing.
 */
#include "song/comments.h"

#include <cstring>

#include "platform/report.h"

namespace quav {

Comments comments;

int CreateComments() {
  Handle h = AllocHandle(EMPTY_TEXT_LENGTH);
  if (h == NULL_HANDLE) return 0;
  char* text = static_cast<char*>(HandlePtr(h));
  text[0] = '\n';
  text[1] = '\0';
  comments.handle = h;
  comments.length = EMPTY_TEXT_LENGTH;
  return 1;
}

void ResetComments() {
  if (comments.handle != NULL_HANDLE) FreeHandle(comments.handle);
  comments = Comments{};
  if (!CreateComments()) InternalError("comments", __LINE__, "Couldn't reallocate comments");
}

int SetCommentsText(const char* text, uint32_t n) {
  if (n > COMMENTS_MAX_LENGTH - 2) n = COMMENTS_MAX_LENGTH - 2;
  // This may compact the heap, so text must not point into an unlocked heap block.
  Handle h = AllocHandle(n + 2);
  if (h == NULL_HANDLE) return 0;
  char* to = static_cast<char*>(HandlePtr(h));
  std::memcpy(to, text, n);
  const uint32_t length = MakeNotepadText(to, n, COMMENTS_MAX_LENGTH);
  if (comments.handle != NULL_HANDLE) FreeHandle(comments.handle);
  comments.handle = h;
  comments.length = length;
  return 1;
}

uint32_t MakeNotepadText(char* text, uint32_t raw_length, uint32_t max_length) {
  const void* zero = std::memchr(text, 0, raw_length);
  uint32_t chars = zero ? static_cast<uint32_t>(static_cast<const char*>(zero) - text) : raw_length;
  // Room for a line feed and the zero within max_length.
  if (chars > max_length - 1) chars = max_length - 1;
  // With max_length 4, "abcd" is first cut to three characters, then to two to fit the line feed:
  // "ab", line feed, zero.
  if (chars == 0 || text[chars - 1] != '\n') {
    if (chars > max_length - 2) chars = max_length - 2;
    text[chars++] = '\n';
  }
  text[chars++] = '\0';
  return chars;
}

}  // namespace quav
