/*
 * Keeps the topic names in a fixed array with a count as its top; a refused push stores nothing,
 * so its caller must not pop.
 */
#include "ui/help_topic.h"

#include <cstring>

#include "platform/report.h"

namespace quav {

namespace {
char g_topics[HELP_TOPIC_DEPTH][HELP_TOPIC_LENGTH + 1];
int g_count = 0;
}  // namespace

int PushHelpTopic(const char* name) {
  if (g_count == HELP_TOPIC_DEPTH) {
    InternalError("help", __LINE__, "Topic stack full");
    return 0;
  }
  char* slot = g_topics[g_count];
  strncpy(slot, name ? name : "", HELP_TOPIC_LENGTH);
  // strncpy writes no terminator when the name fills all 31 characters.
  slot[HELP_TOPIC_LENGTH] = 0;
  ++g_count;
  return 1;
}

int PopHelpTopic() {
  if (g_count == 0) return 0;
  --g_count;
  return 1;
}

const char* CurrentHelpTopic() { return g_count == 0 ? "HELP USING HELP!" : g_topics[g_count - 1]; }

int HelpTopicDepth() { return g_count; }

}  // namespace quav
