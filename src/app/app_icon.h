#pragma once
// The program's icon, drawn (the same picture as desktop/hartdesk.svg), so no image plugin is needed.
#include <QIcon>

QIcon AppIcon();
