#pragma once

#include <QString>

class Session;

// The registration progress window's caption for the request being registered (ReplyTag);
// empty for a tag without one.
[[nodiscard]] QString RegistrationCaption(quint8 replyTag);

// Shows the registration progress window captioned after ReplyTag, as every registering
// operation does after setting the tag.
void ShowRegistrationWindow(Session& session);
