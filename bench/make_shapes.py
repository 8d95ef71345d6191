#!/usr/bin/env python3
"""Writes nested JSON of the shapes people convert, made up here, for trying the list layouts on:
    make_shapes.py FOLDER [SCALE]
orders.json (orders with lines), issues.json (an issue tracker's export with comments, labels and
assignees), places.geojson.json (GeoJSON features), inventory.json (a cloud inventory: reservations of
instances with interfaces and tags), search.json (search hits beside aggregations). SCALE multiplies the
records (default 1); the same SCALE gives the same files."""
import json
import os
import random
import sys


def orders(rng, count):
    return [{
        "id": 1000 + n,
        "customer": {"name": f"Customer {n % 97}", "country": rng.choice(["DE", "FR", "US", "JP"])},
        "items": [{"sku": f"SKU-{rng.randrange(500):04d}", "qty": rng.randrange(1, 9),
                   "price": round(rng.uniform(1, 300), 2)} for _ in range(rng.choice([0, 1, 1, 2, 3, 5, 8, 23]))],
        "tags": rng.sample(["gift", "express", "b2b", "return"], rng.randrange(0, 3)),
        "total": round(rng.uniform(5, 3000), 2),
    } for n in range(count)]


def issues(rng, count):
    people = [f"user{n}" for n in range(40)]
    return [{
        "number": n + 1,
        "title": f"Issue {n + 1}: something \"quoted\", and a comma",
        "state": rng.choice(["open", "closed"]),
        "user": {"login": rng.choice(people), "id": rng.randrange(10**6)},
        "labels": [{"name": name, "color": f"{rng.randrange(16**6):06x}"}
                   for name in rng.sample(["bug", "ui", "docs", "perf", "crash"], rng.randrange(0, 4))],
        "assignees": [{"login": login} for login in rng.sample(people, rng.randrange(0, 3))],
        "comments": [{"user": {"login": rng.choice(people)}, "body": "Line one\nline two, with a comma",
                      "reactions": {"+1": rng.randrange(5)}} for _ in range(rng.choice([0, 0, 1, 2, 4, 12]))],
    } for n in range(count)]


def places(rng, count):
    def ring():
        return [[round(rng.uniform(-180, 180), 5), round(rng.uniform(-85, 85), 5)] for _ in range(rng.randrange(4, 30))]
    features = []
    for n in range(count):
        kind = rng.choice(["Point", "Polygon"])
        geometry = {"type": "Point", "coordinates": ring()[0]} if kind == "Point" else {"type": "Polygon", "coordinates": [ring()]}
        features.append({"type": "Feature", "id": n, "geometry": geometry,
                         "properties": {"name": f"Place {n}", "kinds": rng.sample(["park", "museum", "cafe"], 2)}})
    return {"type": "FeatureCollection", "features": features}


def inventory(rng, count):
    def instance(n):
        return {
            "InstanceId": f"i-{n:012x}", "InstanceType": rng.choice(["t3.micro", "m5.large"]),
            "State": {"Name": rng.choice(["running", "stopped"])},
            "NetworkInterfaces": [{"NetworkInterfaceId": f"eni-{n}-{k}",
                                   "PrivateIpAddresses": [{"PrivateIpAddress": f"10.0.{k}.{n % 250}", "Primary": k == 0}]}
                                  for k in range(rng.randrange(1, 3))],
            "Tags": [{"Key": key, "Value": f"{key}-{n % 7}"} for key in rng.sample(["Name", "env", "team"], rng.randrange(0, 3))],
            "SecurityGroups": [{"GroupId": f"sg-{rng.randrange(99)}"}],
        }
    reservations = []
    n = 0
    for r in range(count):
        instances = []
        for _ in range(rng.randrange(1, 5)):
            instances.append(instance(n))
            n += 1
        reservations.append({"ReservationId": f"r-{r:08x}", "OwnerId": "123456789012", "Instances": instances})
    return {"Reservations": reservations}


def search(rng, count):
    return {
        "took": 12, "timed_out": False,
        "hits": {"total": {"value": count}, "hits": [{
            "_index": "docs", "_id": str(n), "_score": round(rng.random(), 4),
            "_source": {"title": f"Document {n} about things", "body": "Lorem ipsum dolor sit amet " * 8,
                        "authors": [{"name": f"Author {rng.randrange(30)}"} for _ in range(rng.randrange(1, 3))]},
        } for n in range(count)]},
        "aggregations": {"by_day": {"buckets": [{"key": 1700000000000 + d * 86400000, "doc_count": rng.randrange(100)}
                                                for d in range(24)]}},
    }


def main():
    folder = sys.argv[1]
    scale = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    rng = random.Random(23)
    os.makedirs(folder, exist_ok=True)
    shapes = {
        "orders.json": orders(rng, 3000 * scale),
        "issues.json": issues(rng, 500 * scale),
        "places.geojson.json": places(rng, 400 * scale),
        "inventory.json": inventory(rng, 60 * scale),
        "search.json": search(rng, 10 * scale),
    }
    for name, value in shapes.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            json.dump(value, out, ensure_ascii=False)


if __name__ == "__main__":
    main()
