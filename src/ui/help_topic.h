// help_topic: the stack of help topics that follows what is on the screen.
//
// Menus, dialogs, views and fields push their topic when they start and pop
// it when they end; F1 shows help on the current (top) topic. Up to 10
// topics of at most 31 characters. Foreground only.
#pragma once

namespace quav {

constexpr int HELP_TOPIC_DEPTH = 10;
constexpr int HELP_TOPIC_LENGTH = 31;

// 1, or 0 (with the internal error "Topic stack full") when 10 are stacked.
int PushHelpTopic(const char* name);
// 0 if the stack was empty.
int PopHelpTopic();
// The top topic, or "HELP USING HELP!" when none is stacked.
const char* CurrentHelpTopic();
int HelpTopicDepth();

}  // namespace quav
