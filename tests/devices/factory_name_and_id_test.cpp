/*
 * Checks the manufacturer and device-type name tables in their plain and labelled editions. The
 * tests cover table sizes and IDs, look-ups from IDs to names, which types of factory 151 are
 * listed, and reverse look-ups by name that ignore case and depend on the companion ID. The last
 * test covers the look-up installed into identity records.
 */
#include "devices/factory_name_and_id.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(FactoryNames, TablesHoldThePublishedCodesAndTheLabelledEdition) {
  const auto plain = FactoryNameTable(dnt_Plain);
  const auto labelled = FactoryNameTable(dnt_Labelled);
  // The plain table holds 166 distinct IDs from 1 to 166. The labelled one keeps the same order
  // and adds a single entry at its end.
  ASSERT_EQ(166u, plain.size());
  ASSERT_EQ(167u, labelled.size());
  std::set<int> ids;
  for (const auto& e : plain) ids.insert(e.ID);
  EXPECT_EQ(166u, ids.size());
  EXPECT_EQ(1, *ids.begin());
  EXPECT_EQ(166, *ids.rbegin());
  // The labelled table differs from the plain one only at the maker and the added 211.
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(plain[i].ID, labelled[i].ID);
    // kMakerFactoryID's entry is the only one allowed a different name between the two editions.
    if (plain[i].ID != kMakerFactoryID) {
      EXPECT_STREQ(plain[i].Name, labelled[i].Name);
    }
  }
  EXPECT_EQ(211, labelled.back().ID);
}

// The expected factory and type names for one table edition and one (factory, type) pair.
struct NameCase {
  TDevNameTable table;
  int factory, type;
  const char* factoryName;
  const char* typeName;
};

TEST(FactoryNames, ForwardLookUps) {
  // An unknown factory comes back as its decimal number ("200"), ID 0 as "00", and factory 200
  // with type 0 as empty. Type names depend on the pair, so type 151 under factory 7 has no name.
  const NameCase cases[] = {
      {dnt_Plain, 151, 3, "MARLAXO", "UE500"},
      {dnt_Plain, 151, 4, "MARLAXO", "UP500"},
      {dnt_Plain, 151, 12, "MARLAXO", "K210"},
      {dnt_Plain, 151, 30, "MARLAXO", "HL600"},
      {dnt_Plain, 151, 113, "MARLAXO", ""},  // customer types have no plain name
      {dnt_Labelled, 151, 3, "Ferrik", "RQL-4"},
      {dnt_Labelled, 151, 4, "Ferrik", "RQL-7"},
      {dnt_Labelled, 151, 12, "Ferrik", "VNX"},
      {dnt_Labelled, 151, 30, "Ferrik", "TRM"},
      {dnt_Labelled, 211, 30, "Ferrik", "TRM"},
      {dnt_Labelled, 211, 5, "Ferrik", ""},  // 211 lists the four models only
      {dnt_Plain, 211, 3, "211", ""},        // 211 is not in the plain table
      {dnt_Plain, 1, 0, "Acromag", ""},
      {dnt_Plain, 69, 5, "Krohne", ""},
      {dnt_Plain, 69, 236, "MARLAXO", "UE400"},  // (69, 236) is the maker's
      {dnt_Labelled, 69, 236, "Ferrik", "UE400"},
      {dnt_Plain, 200, 5, "200", ""},
      {dnt_Plain, 200, 0, "", ""},
      {dnt_Plain, 0, 7, "00", ""},
      {dnt_Plain, 7, 151, "Bell Microsensor", ""},
  };
  for (const auto& c : cases) {
    // Tags each failure with the table edition and the factory/type pair being checked.
    SCOPED_TRACE(testing::Message() << int(c.table) << " " << c.factory << "/" << c.type);
    EXPECT_EQ(c.factoryName, GetFactoryNameByID(c.table, c.factory, c.type));
    EXPECT_EQ(c.typeName, GetDeviceTypeNameByID(c.table, c.factory, c.type));
  }
}

TEST(FactoryNames, MakerListsNineteenTypesAndTheLabelledCodeFour) {
  // For both editions, the listed types of factory 151 below 300 are exactly these 19, and a type
  // is listed only when it has a nonempty name.
  const std::set<int> makerTypes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 19, 20, 21, 30, 31, 236};
  for (TDevNameTable table : {dnt_Plain, dnt_Labelled}) {
    std::set<int> names;
    for (int t = 0; t < 300; ++t) {
      EXPECT_EQ(makerTypes.count(t) != 0, DeviceTypeIsListed(table, 151, t)) << t;
      if (DeviceTypeIsListed(table, 151, t)) names.insert(t);
      EXPECT_EQ(DeviceTypeIsListed(table, 151, t), !GetDeviceTypeNameByID(table, 151, t).empty()) << t;
    }
    EXPECT_EQ(makerTypes, names);
  }
  // Under 211 only the labelled edition lists types, and only 3, 4, 12 and 30. Under 69 only 236
  // is listed, and factory 38 lists none.
  for (int t : {3, 4, 12, 30}) EXPECT_TRUE(DeviceTypeIsListed(dnt_Labelled, 211, t));
  EXPECT_FALSE(DeviceTypeIsListed(dnt_Labelled, 211, 1));
  EXPECT_FALSE(DeviceTypeIsListed(dnt_Plain, 211, 3));
  EXPECT_TRUE(DeviceTypeIsListed(dnt_Plain, 69, 236));
  EXPECT_FALSE(DeviceTypeIsListed(dnt_Plain, 69, 3));
  EXPECT_FALSE(DeviceTypeIsListed(dnt_Plain, 38, 3));
}

struct ReverseCase {
  TDevNameTable table;
  const char* name;
  int other;  // device type for manufacturer names, manufacturer for type names
  // std::nullopt means the name matches nothing for that companion ID.
  std::optional<std::uint16_t> id;
};

TEST(FactoryNames, ReverseLookUpsIgnoreCase) {
  // Case is ignored, but a truncated name or the empty string finds nothing. The companion ID can
  // redirect a match: the partner's name with type 236 resolves to 151.
  const ReverseCase factories[] = {
      {dnt_Plain, "marlaxo", 3, 151},
      {dnt_Plain, "ACROMAG", 0, 1},
      {dnt_Plain, "Krohne", 5, 69},
      {dnt_Plain, "krohne", 236, 151},  // the partner's name for the maker's model
      {dnt_Labelled, "FERRIK", 0, 151},
      {dnt_Plain, "Ferrik", 0, std::nullopt},
      {dnt_Plain, "MARLAX", 0, std::nullopt},
      {dnt_Plain, "", 0, std::nullopt},
  };
  for (const auto& c : factories)
    EXPECT_EQ(c.id, GetFactoryIDByName(c.table, c.name, c.other)) << c.name << "/" << c.other;

  // Type names resolve only within their edition and factory: labelled names are unknown in the
  // plain table and plain names in the labelled one.
  const ReverseCase types[] = {
      {dnt_Plain, "ue500", 151, 3},
      {dnt_Plain, "Hl600", 151, 30},
      {dnt_Plain, "UE400", 151, 236},
      {dnt_Plain, "ue400", 69, 236},          // the partner's code for the maker's model
      {dnt_Plain, "UE500", 69, std::nullopt}, // any other model is not the partner's
      {dnt_Plain, "UE500", 38, std::nullopt},
      {dnt_Labelled, "rql-4", 151, 3},
      {dnt_Labelled, "vnx", 211, 12},
      {dnt_Labelled, "UE500", 151, std::nullopt},
      {dnt_Plain, "TRM", 151, std::nullopt},
  };
  for (const auto& c : types)
    EXPECT_EQ(c.id, GetDeviceTypeIDByName(c.table, c.name, c.other)) << c.name << "/" << c.other;
}

TEST(FactoryNames, IdentityRecordsUseTheInstalledLookUp) {
  // InstallDevIdentNameLookup replaces the default look-up used by new identity records. The
  // previous one is kept and put back at the end, and the checks use EXPECT so that restore is
  // always reached.
  const TIdentNameLookup before = DefaultIdentNameLookup();
  InstallDevIdentNameLookup();
  TDeviceIdentData ident;
  // A record constructed after installation already resolves names through the labelled edition.
  EXPECT_EQ("Ferrik", ident.GetFactoryName());
  ident.SetTypeID(30);
  EXPECT_EQ("TRM", ident.GetTypeName());
  ident.SetFactoryID(69);
  EXPECT_EQ("Krohne", ident.GetFactoryName());
  EXPECT_EQ("", ident.GetTypeName());
  // Under factory 69, type 236 belongs to factory 151, so the factory name follows the type ID.
  ident.SetTypeID(236);
  EXPECT_EQ("Ferrik", ident.GetFactoryName());

  // With both auto-complement flags off, setting a name fills in the ID by reverse look-up:
  // "acromag" gives 1 and "k210" under 151 gives 12.
  TDeviceIdentData manual(MakeIdentNameLookup(dnt_Plain));
  manual.SetFactoryNameAutoComplementByFactoryID(false);
  manual.SetDeviceTypeNameAutoComplementByDeviceTypeID(false);
  manual.SetFactoryName("acromag");
  EXPECT_EQ(1, manual.GetFactoryID());
  manual.SetFactoryID(151);
  manual.SetTypeName("k210");
  EXPECT_EQ(12, manual.GetTypeID());
  SetDefaultIdentNameLookup(before);
}

}  // namespace
