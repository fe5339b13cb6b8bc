#include "ui/comments_edit.h"

#include <cstring>
#include <string>

#include "platform/progstate.h"
#include "song/comments.h"
#include "song/status_hook.h"
#include "ui/notepad.h"

namespace quav {

namespace {
constexpr int COMMENTS_TOP_ROW = 0;
constexpr int COMMENTS_ROWS = 20;

std::string CommentsText() {
  const char* t = comments.handle == NULL_HANDLE ? nullptr : static_cast<const char*>(HandlePtr(comments.handle));
  return t ? std::string(t, comments.length) : std::string();
}
}  // namespace

void EditComments() {
  if (comments.handle == NULL_HANDLE) return;
  const std::string before = CommentsText();
  // comments.length follows the text while it is edited: an auto-save
  // meanwhile writes the text as it stands.
  comments.length = RunNotepad(comments.handle, comments.length, COMMENTS_TOP_ROW, COMMENTS_ROWS, "Comments",
                               COMMENTS_MAX_LENGTH, &comments.length);
  if (CommentsText() == before) return;
  work_changed = true;
  RefreshStatus(STATUS_FILE | STATUS_COUNTS);
}

}  // namespace quav
