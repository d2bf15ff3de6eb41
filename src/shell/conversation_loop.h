// The conversation: questions read in the input window, replies shown in the
// conversation window, until BYE.
#pragma once

void conversation_loop();
