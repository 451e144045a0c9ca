#pragma once

#include <QString>

// Moves the calling process (and the children it starts later) into a network and mount
// namespace of its own: only loopback, which is up, and an /etc/resolv.conf naming
// 127.0.0.1 as the only DNS server. Peers can then listen on the standard ports (53, 25)
// and the code under test finds them the way it finds real ones. Needs root; call it before
// any thread starts. Returns "" on success, otherwise why it failed.
QString enterPrivateNetwork();
