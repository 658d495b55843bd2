// What a run needs before it touches a card: Card Services and the TARNEX client.
#pragma once

// Reads the Card Services level and socket count and checks for the TARNEX client. Ends
// the run when Card Services is missing (message 22) or TARNEX is not installed (status 0).
void CheckCardServices();
