// The marks of a picture page: a person's rectangle shown while the pointer
// is on the name (or locked by a click on its arrow icon), and the arrow
// whose tip points at a person.

var lockedRectangles = {};

function rectangleOf(key)
{
	return document.getElementById("R" + key);
}

function setPictureTitle(markup)
{
	var heading = document.getElementById("picTitle");
	if (heading)
		heading.innerHTML = markup;
	var text = heading ? heading.textContent.replace(/\s+/g, " ").trim() : "";
	if (text)
		document.title = text;
}

function markName(element, on)
{
	if (element)
		element.className = on ? "kvNameOn" : "";
}

function overName(element, key)
{
	var box = rectangleOf(key);
	if (box)
		box.style.visibility = "visible";
	markName(element, true);
}

function outofName(element, key)
{
	if (lockedRectangles[key])
		return;
	var box = rectangleOf(key);
	if (box)
		box.style.visibility = "hidden";
	markName(element, false);
}

function lockPointer(key)
{
	lockedRectangles[key] = !lockedRectangles[key];
	var box = rectangleOf(key);
	if (box)
		box.style.visibility = lockedRectangles[key] ? "visible" : "hidden";
	markName(document.getElementById("N" + key), lockedRectangles[key]);
}

// x and y are pixels of the picture at its natural size, as text; the
// arrow's tip is the top left corner of its picture.
function showArrow(x, y)
{
	var arrow = document.getElementById("arrowLayer");
	if (!arrow)
		return;
	var left = parseInt(x, 10);
	var top = parseInt(y, 10);
	if (isNaN(left) || isNaN(top))
		return;
	arrow.style.left = left + "px";
	arrow.style.top = top + "px";
	arrow.style.visibility = "visible";
	var layer = document.getElementById("imageLayer");
	if (layer && arrow.scrollIntoView && layer.getBoundingClientRect) {
		var box = arrow.getBoundingClientRect();
		if (box.top < 0 || box.bottom > window.innerHeight || box.left < 0 || box.right > window.innerWidth)
			arrow.scrollIntoView({block: "center", inline: "center"});
	}
}

function hideArrow()
{
	var arrow = document.getElementById("arrowLayer");
	if (arrow)
		arrow.style.visibility = "hidden";
}
