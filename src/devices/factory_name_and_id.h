#pragma once
// Manufacturer and device-type names of HART instruments, and their reverse look-ups.
//
// Two tables exist. The plain one holds the HART manufacturer codes 1..166 as published, with the
// maker (151) under its own name. The labelled one is used for instruments found on a network:
// 151 reads as the labelling company and its code 211 is added; the maker's four main models
// read under the labelled model names there.
//
// An instrument that answers with manufacturer 69 and device type 236 is one of the maker's, so
// every look-up treats (69, 236) as (151, 236).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hart/device_ident_data.h"

struct TFactoryNameAndID {
  std::uint16_t ID;
  const char* Name;
};

// The plain manufacturer table, generated from data/hart-manufacturers.tsv.
extern const TFactoryNameAndID kHARTFactoryNames[];
extern const std::size_t kHARTFactoryNameCount;

inline constexpr std::uint16_t kMakerFactoryID = 151;
inline constexpr std::uint16_t kLabelledFactoryID = 211;

enum TDevNameTable : std::uint8_t {
  dnt_Plain,     // the published names, the maker under its own name
  dnt_Labelled,  // instruments found on a network: the labelled edition's names
};

std::span<const TFactoryNameAndID> FactoryNameTable(TDevNameTable table);
// Device-type names of one manufacturer (empty for a manufacturer without listed types).
std::span<const TFactoryNameAndID> DeviceTypeNameTable(TDevNameTable table, std::uint16_t factoryID);

// Manufacturer name of (manufacturer ID, device type). An ID missing from the table gives the ID
// in decimal with at least two digits when the device type is not 0, and an empty text for 0.
std::string GetFactoryNameByID(TDevNameTable table, std::uint16_t factoryID, std::uint16_t typeID);
// Device-type name; empty when the type is not listed for the manufacturer.
std::string GetDeviceTypeNameByID(TDevNameTable table, std::uint16_t factoryID, std::uint16_t typeID);
// Whether the device type is listed for the manufacturer.
bool DeviceTypeIsListed(TDevNameTable table, std::uint16_t factoryID, std::uint16_t typeID);

// Reverse look-ups, comparing names without regard to letter case. The name of manufacturer 69
// together with device type 236 gives 151.
std::optional<std::uint16_t> GetFactoryIDByName(TDevNameTable table, const std::string& name, std::uint16_t typeID);
// A device-type name is looked up among the maker's types (the labelled table also among those of
// 211); under manufacturer 69 the maker's model of type 236 counts as the maker's.
std::optional<std::uint16_t> GetDeviceTypeIDByName(TDevNameTable table, const std::string& name,
                                                   std::uint16_t factoryID);

// The look-ups of one table in the form the identity record takes.
TIdentNameLookup MakeIdentNameLookup(TDevNameTable table);
// Installs the labelled look-up as the one given to identity records created from now on.
void InstallDevIdentNameLookup();
