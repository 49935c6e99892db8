// CheckSquishBase: verifies that a Squish base on disk is consistent, for tests and tools.
// Checked: the base header (length, frame header length); the message chain from
// begin_frame (ids, frame_type 0, prev links, no loops, frames inside end_frame,
// msg_length within frame_length, last_frame is its end); the free chain likewise with
// frame_type 1; no two frames overlap; num_msg equals the number of message frames and the
// .sqi holds num_msg records, record i pointing at the i-th frame of the chain, UMSGIDs
// rising and below uid.
#pragma once

#include <string>

#include "platform/status.h"

namespace plim {

// `base` is the host path without extension. Ok, or Invalid with a text naming the first
// inconsistency found.
Status CheckSquishBase(const std::string& base);

// Whether the base uses all its space: every byte from the base header to end_frame lies
// in a frame of the message or the free chain (a frame on no chain is space lost until the
// base is packed). Ok, or Invalid naming the first gap; a base CheckSquishBase refuses is
// refused with its reason.
Status CheckSquishBaseSpace(const std::string& base);

}  // namespace plim
