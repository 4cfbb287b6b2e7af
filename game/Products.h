// Products: the store's product table. What the host is asked to charge for each product
// (price, name, description, passed on as they are) and what a paid purchase grants: one
// table that the store bridge, the screens that sell and the game's grant all read.
#pragma once

#include <string>
#include <vector>

/// What a paid purchase gives the player.
enum class ProductGrant {
    Stars,             ///< `stars` more on the balance
    DoubleAttributes,  ///< the next run plays on doubled attributes ("DoubleAttribute")
    Revive,            ///< a revive credit, spent by the revive popup ("ReviveCredit")
    DoubleCoin,        ///< every run's stars paid twice, for good ("DoubleCoin")
};

/// Why nothing can be sold now: the store could not keep what a purchase grants.
enum class SaleBlock {
    None,      ///< the store is persistent and writing
    ReadOnly,  ///< the save file or its folder is read-only
    DiskFull,  ///< the disk is full
    Refused,   ///< the storage refuses the write otherwise (no file, a refusing key, the
               ///< browser's storage, another copy holding the folder)
};

struct Product {
    std::string key;
    float price = 0.0f;  ///< passed to the host as is
    std::string name;
    std::string description;
    ProductGrant grant = ProductGrant::Stars;
    int stars = 0;  ///< stars granted; 0 for the products that grant something else
};

namespace Products {

inline constexpr const char* Gold300 = "gold_300";
inline constexpr const char* Gold1500 = "gold_1500";
inline constexpr const char* Gold7000 = "gold_7000";
inline constexpr const char* Gold20000 = "gold_20000";
inline constexpr const char* AttributeDouble = "attribute_double";
inline constexpr const char* Resurrection = "Resurrection_life";
inline constexpr const char* GoldDouble = "gold_double";

/// The seven products, in the store's order.
const std::vector<Product>& All();
/// The product of `key` (compared exactly), or nullptr.
const Product* Find(const std::string& key);

}  // namespace Products
