// Host identity and IPv4 text addresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Parses a dotted IPv4 address the way the classic socket library does (also the short and hex
// forms); false for text it refuses. `address` is in network byte order.
bool ParseIPv4(const std::string &text, uint32_t &address);
// This computer's name; empty when it cannot be read.
std::string LocalHostName();
// The first IPv4 address of this computer that is not a loopback one, else a loopback one; empty when
// there is none.
std::string LocalIPv4Address();
// Every IPv4 address of this computer's interfaces that are up, loopback ones only when there is no
// other; in the order the system lists them.
std::vector<std::string> LocalIPv4Addresses();
// The dotted text of an IPv4 address in network byte order.
std::string IPv4Text(uint32_t address);
