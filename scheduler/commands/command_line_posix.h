#pragma once
// What the Linux client (command_line.h) finds of the user's store, for
// planora's start-up too: where the copy that runs listens.

#include <string>
#include <vector>

#include "command_line.h"
#include "instance_places_posix.h"

namespace planora {

// The places of this user's store. The lock's place is all that a copy
// needs to run alone: without it, UserStorePlaces throws the reason. Its
// socket is in the runtime folder or, where that cannot be had, in the
// folder beside the store (UsableSocketFolder); with neither, `places`
// holds no socket and `noSocket` says why.
struct UserStorePlacesFound {
  InstancePlaces places;
  std::string noSocket;
};
UserStorePlacesFound UserStorePlaces();

// The sockets where a copy of this user's store started in another session
// may listen (OtherSocketFolders).
std::vector<std::string> UserOtherSockets();

}  // namespace planora
