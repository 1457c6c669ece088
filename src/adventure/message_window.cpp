/*
 * Gives both window calls bodies that hold only PENDING().
 */
#include "adventure/message_window.h"

#include "platform/pending.h"

void MessageWindow::RemoveNamePlate() { PENDING(); }
void MessageWindow::CloseChildren() { PENDING(); }
