#pragma once
// The instrument-type registry: which descriptor class an instrument gets, and making it.
#include <cstdint>
#include <memory>
#include <string>

#include "devices/dev_descriptor_class.h"
#include "devices/dev_hart_generic.h"

// An instrument found on a network: only the maker's code and the labelled edition's code, and
// only the four models (under either edition's device types); anything else is not supported.
TDevDescriptorClass SelectNetworkDescriptorClass(std::uint16_t factoryID, std::uint16_t typeID);
// A parameter file opened without a network: the maker's code only; a type other than the four
// models opens with the maker's generic descriptor.
TDevDescriptorClass SelectFileDescriptorClass(std::uint16_t factoryID, std::uint16_t typeID);

// A descriptor of class `cls` (none for ddc_None, or when creation failed; `error` then says why).
std::unique_ptr<TDev_HartGeneric> CreateDevDescriptor(TDevDescriptorClass cls, TDevOwnerNetwork* owner, int DevID,
                                                      int NodeID, std::string* error = nullptr);

// The descriptor for an instrument found on `owner`, or none when it is not supported.
std::unique_ptr<TDev_HartGeneric> CreateNetworkDescriptor(std::uint16_t factoryID, std::uint16_t typeID,
                                                          TDevOwnerNetwork* owner, int DevID, int NodeID,
                                                          std::string* error = nullptr);
// The descriptor for a parameter file's instrument (no network, node and position -1), or none.
std::unique_ptr<TDev_HartGeneric> CreateFileDescriptor(std::uint16_t factoryID, std::uint16_t typeID,
                                                       std::string* error = nullptr);
