"""A large RTF file for the scenarios that open or save one."""


def write_huge_rtf(path, megabytes):
    """Paragraphs of prose, about 900 characters each, one word in ten bold,
    until the file holds megabytes MiB; returns the last paragraph's number."""
    sentence = " con {\\b negrita} y texto normal."
    rest = (" Y" + sentence) * 24 + "\\par\n"
    with open(path, "w", encoding="ascii") as file:
        file.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs24\n")
        number = 0
        while file.tell() < megabytes * 1024 * 1024:
            file.write("".join(f"P\\'e1rrafo {number + i}{sentence}{rest}" for i in range(1000)))
            number += 1000
        file.write("}")
    return number - 1
