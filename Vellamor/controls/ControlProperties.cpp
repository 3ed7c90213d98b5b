/*
 * Keeps dialog factories by data class; the first lookup adds an empty entry.
 */
#include "Vellamor/controls/ControlProperties.h"
#include <typeindex>
#include <unordered_map>

std::any& TPropertyDialogs::Slot(const std::type_info& data)
{
    static std::unordered_map<std::type_index, std::any> factories;
    return factories[std::type_index(data)];
}
