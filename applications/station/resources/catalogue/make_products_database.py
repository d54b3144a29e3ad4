#!/usr/bin/env python3
"""Builds the station's product catalogue, products_database.db, from products.json.

    make_products_database.py <products.json> <products_database.db>

The database holds the tables the workplace editor reads: products and the
pairs of products that fit one another (compatibility), their families
with picture and colour, plug-ins, manufacturers, the texts of both
languages (translations) and the catalogue's version (infos). Every device
fits on the station product; every tool fits on the devices its "fits"
lists. A device's pair with the station names the driver plug-in the
device is reached through.

The file is written whole or not at all. Any inconsistency of the source
(an unknown family, manufacturer, driver, plug-in or device, a reference
given twice) stops the build with a message naming it.
"""

import json
import os
import sqlite3
import sys
import tempfile

LANGUAGES = ("en", "fr")

SCHEMA = """
CREATE TABLE infos (item TEXT PRIMARY KEY, value TEXT);
CREATE TABLE translations (id INTEGER PRIMARY KEY, en TEXT NOT NULL, fr TEXT NOT NULL);
CREATE TABLE family (id INTEGER PRIMARY KEY, key TEXT UNIQUE, name_id INTEGER REFERENCES translations(id),
                     icon TEXT, image TEXT, color TEXT);
CREATE TABLE plugins (id INTEGER PRIMARY KEY, name TEXT UNIQUE, uuid TEXT UNIQUE,
                      name_id INTEGER REFERENCES translations(id));
CREATE TABLE manufacturer (id INTEGER PRIMARY KEY, name TEXT, op_type TEXT, op_rev TEXT);
CREATE TABLE products (id INTEGER PRIMARY KEY, model TEXT, reference TEXT UNIQUE, info TEXT,
                       max_children INTEGER, item_num TEXT, family_id INTEGER REFERENCES family(id),
                       plugin_id INTEGER REFERENCES plugins(id), manufacturer_id INTEGER REFERENCES manufacturer(id),
                       device_plugin_id TEXT);
CREATE TABLE compatibility (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES products(id),
                            child_id INTEGER REFERENCES products(id), link_plugin_id INTEGER REFERENCES plugins(id));
"""


class CatalogueError(Exception):
    pass


class Builder:
    def __init__(self, catalogue, pictures_folder):
        self.catalogue = catalogue
        self.pictures_folder = pictures_folder
        self.translations = []
        self.families = {}
        self.plugins = {}
        self.manufacturers = {}
        self.products = {}
        self.rows = {"family": [], "plugins": [], "manufacturer": [], "products": [], "compatibility": []}

    def text(self, owner, entry):
        missing = [language for language in LANGUAGES if not entry.get(language)]
        if missing:
            raise CatalogueError(f"{owner}: no text in {', '.join(missing)}")
        self.translations.append(tuple(entry[language] for language in LANGUAGES))
        return len(self.translations)

    def add_families(self):
        for key, family in self.catalogue["families"].items():
            picture = family["picture"]
            if not os.path.isfile(os.path.join(self.pictures_folder, picture)):
                raise CatalogueError(f"family {key}: no picture {picture}")
            color = family["color"]
            if len(color) != 6 or any(c not in "0123456789abcdefABCDEF" for c in color):
                raise CatalogueError(f"family {key}: colour {color} is not six hexadecimal digits")
            family_id = len(self.families) + 1
            self.families[key] = family_id
            self.rows["family"].append((family_id, key, self.text(f"family {key}", family),
                                        family.get("icon", ""), picture, color))

    def add_plugin(self, owner, plugin):
        if isinstance(plugin, str):
            if plugin not in self.plugins:
                raise CatalogueError(f"{owner}: plug-in {plugin} is not described before")
            return self.plugins[plugin]
        name = plugin["name"]
        if name in self.plugins:
            raise CatalogueError(f"{owner}: plug-in {name} described twice")
        plugin_id = len(self.plugins) + 1
        self.plugins[name] = plugin_id
        self.rows["plugins"].append((plugin_id, name, plugin["uuid"].strip("{}").lower(),
                                     self.text(f"plug-in {name}", plugin)))
        return plugin_id

    def add_manufacturers(self):
        for key, manufacturer in self.catalogue["manufacturers"].items():
            manufacturer_id = len(self.manufacturers) + 1
            self.manufacturers[key] = manufacturer_id
            self.rows["manufacturer"].append((manufacturer_id, manufacturer.get("name", key),
                                              manufacturer.get("opType", ""), manufacturer.get("opRev", "")))

    def lookup(self, table, key, owner, what):
        if key not in table:
            raise CatalogueError(f"{owner}: unknown {what} {key}")
        return table[key]

    def add_product(self, entry, plugin_id):
        reference = entry["reference"]
        if reference in self.products:
            raise CatalogueError(f"product {reference} given twice")
        product_id = len(self.products) + 1
        self.products[reference] = product_id
        owner = f"product {reference}"
        self.rows["products"].append((
            product_id, entry["model"], reference, entry.get("info", ""), entry.get("maxTools", 0),
            entry.get("itemNumber", ""), self.lookup(self.families, entry["family"], owner, "family"),
            plugin_id, self.lookup(self.manufacturers, entry["manufacturer"], owner, "manufacturer"), None))
        return product_id

    def pair(self, parent_id, child_id, link_plugin_id):
        self.rows["compatibility"].append((len(self.rows["compatibility"]) + 1, parent_id, child_id, link_plugin_id))

    def build(self):
        self.add_families()
        self.add_manufacturers()
        drivers = {}
        for key, driver in self.catalogue["drivers"].items():
            drivers[key] = self.add_plugin(f"driver {key}", driver)
        station = self.add_product(self.catalogue["station"], None)
        for device in self.catalogue["devices"]:
            owner = f"device {device['reference']}"
            device_id = self.add_product(device, self.add_plugin(owner, device["plugin"]))
            link = self.lookup(drivers, device["driver"], owner, "driver") if "driver" in device else None
            self.pair(station, device_id, link)
        devices = {device["reference"] for device in self.catalogue["devices"]}
        for tool in self.catalogue["tools"]:
            owner = f"tool {tool['reference']}"
            tool_id = self.add_product(tool, self.add_plugin(owner, tool["plugin"]))
            if not tool.get("fits"):
                raise CatalogueError(f"{owner}: fits no device")
            for parent in tool["fits"]:
                if parent not in devices:
                    raise CatalogueError(f"{owner}: unknown device {parent}")
                self.pair(self.products[parent], tool_id, None)

    def write(self, path):
        connection = sqlite3.connect(path)
        try:
            connection.executescript(SCHEMA)
            connection.execute("INSERT INTO infos VALUES ('Version', ?)", (self.catalogue["version"],))
            connection.executemany("INSERT INTO translations VALUES (?, ?, ?)",
                                   [(index + 1,) + texts for index, texts in enumerate(self.translations)])
            for table, rows in self.rows.items():
                if rows:
                    marks = ", ".join("?" * len(rows[0]))
                    connection.executemany(f"INSERT INTO {table} VALUES ({marks})", rows)
            connection.commit()
        finally:
            connection.close()


def main(arguments):
    if len(arguments) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    source, target = arguments[1], arguments[2]
    with open(source, encoding="utf-8") as file:
        catalogue = json.load(file)
    builder = Builder(catalogue, os.path.join(os.path.dirname(os.path.abspath(source)), "pictures"))
    try:
        builder.build()
    except CatalogueError as error:
        print(f"{source}: {error}", file=sys.stderr)
        return 1
    except KeyError as error:
        print(f"{source}: an entry lacks the key {error}", file=sys.stderr)
        return 1
    folder = os.path.dirname(os.path.abspath(target))
    os.makedirs(folder, exist_ok=True)
    handle, temporary = tempfile.mkstemp(prefix=".products_database.", suffix=".db", dir=folder)
    os.close(handle)
    os.unlink(temporary)
    try:
        builder.write(temporary)
        os.replace(temporary, target)
    finally:
        if os.path.exists(temporary):
            os.unlink(temporary)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
